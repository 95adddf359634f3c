// The words of morvane-cli record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/record_command_options.h"

namespace morvane::cli {
namespace {

// Checks how the words of the record command become options, and which word lists are refused.
// Each test hands its words to parse, which lends them to the real parser as writable C strings
// without a program name in front, and then looks at the optional that comes back.
std::optional<RecordOptions> parse(std::vector<std::string> words) {
  std::vector<char*> args;
  // The pointers lead into the parameter's own strings, so the loop needs references: pointers
  // into copies would dangle before the parser ran.
  for (std::string& w : words) args.push_back(w.data());
  return parse_record_options(args);
}

TEST(RecordOptions, DefaultsAndEveryOption) {
  const auto plain = parse({"take.mid"});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->out, "take.mid");
  EXPECT_EQ(plain->input, 0);
  EXPECT_EQ(plain->echo_port, -1);
  EXPECT_EQ(plain->track, -1);
  EXPECT_EQ(plain->seconds, 0);
  EXPECT_FALSE(plain->from);
  EXPECT_TRUE(plain->play.empty());

  const auto all = parse({"--input", "2", "--echo", "3:10", "--from", "5:2:120", "--track", "64",
                          "--seconds", "2.5", "--play", "song.sng", "out.sng"});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->out, "out.sng");
  // Numbers typed from 1 are kept from 0: input 2 becomes 1, echo 3:10 becomes port 2 and channel
  // 9, track 64 becomes 63. That leaves -1 free for an absent echo or track.
  EXPECT_EQ(all->input, 1);
  EXPECT_EQ(all->echo_port, 2);
  EXPECT_EQ(all->echo_channel, 9);
  ASSERT_TRUE(all->from);
  EXPECT_EQ(all->from->bar, 5u);
  EXPECT_EQ(all->track, 63);
  EXPECT_DOUBLE_EQ(all->seconds, 2.5);
  EXPECT_EQ(all->play, "song.sng");
}

TEST(RecordOptions, BadWordsAreRefused) {
  // Rows sit just outside the limits, such as tracks 0 and 65 or channel 17. "nan" needs its own
  // row because ordered comparisons with it are false, so a plain test for values up to 0 would
  // let it through.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--seconds", "3"},
      {"a.mid", "b.mid"},
      {"a.mid", "--track", "0"},
      {"a.mid", "--track", "65"},
      {"a.mid", "--track", "1x"},
      {"a.mid", "--input", "0"},
      {"a.mid", "--echo", "2"},
      {"a.mid", "--echo", "2:17"},
      {"a.mid", "--echo", "0:1"},
      {"a.mid", "--seconds", "0"},
      {"a.mid", "--seconds", "-1"},
      {"a.mid", "--seconds", "nan"},
      {"a.mid", "--from", "0:1:0"},
      {"a.mid", "--play"},
      {"a.mid", "--loud"},
  };
  for (const auto& words : bad) {
    std::string joined;
    for (const auto& w : words) joined += w + " ";
    EXPECT_FALSE(parse(words)) << joined;
  }
}

}  // namespace
}  // namespace morvane::cli
