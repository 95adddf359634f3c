// Numbered messages, file errors and internal-error reports as the user sees them.
#include <gtest/gtest.h>

#include <cerrno>

#include "song/messages.h"
#include "testing/test_host.h"

namespace morvane {
namespace {

// Passes message ids, error codes and assertion data to the reporting functions and reads back the
// boxes that the test host recorded in order. Numbered messages take their text from the string
// table, while file errors go from an errno value to a code, and from the code to a text put
// before the path.
TEST(Messages, ShowMessageUsesTheStringTableAndTheProgramCaption) {
  testing::TestHost host;
  ShowMessage(host, 68);
  ShowMessage(host, 66);
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].text,
            "Warning, nothing was copied. Check the Event Filter for proper setting. ");
  EXPECT_EQ(host.boxes[0].caption, "Morvane");
  EXPECT_EQ(host.boxes[0].buttons, Buttons::Ok);
  // A message box holds 79 characters of a string.
  EXPECT_EQ(host.boxes[1].text, std::string(builtin_string(66)).substr(0, 79));
  // The phrase with its inner quotes is looked for in the full table string, not in the box, which
  // may have been cut before it.
  EXPECT_NE(builtin_string(66).find("to \"All\" or"), std::string_view::npos);
}

TEST(Messages, AnUnknownIdShowsAnEmptyMessage) {
  testing::TestHost host;
  // An id without a string still opens a box, with the usual caption and no text.
  ShowMessage(host, 6);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "");
  EXPECT_EQ(host.boxes[0].caption, "Morvane");
}

TEST(Messages, OutOfMemory) {
  testing::TestHost host;
  ShowOutOfMemory(host);
  EXPECT_EQ(host.texts(), std::vector<std::string>{"Out of Memory"});
}

TEST(Messages, FileErrorNamesTheSystemErrorAndThePath) {
  testing::TestHost host;
  ReportFileError(host, {file_error_code(ENOENT), "/songs/a.sng"});
  ReportFileError(host, {file_error_code(EACCES), "b.mid"});
  // Code 14 has no text, so only the separator and the path remain.
  ReportFileError(host, {14, "c"});
  ASSERT_EQ(host.boxes.size(), 3u);
  EXPECT_EQ(host.boxes[0].text, "No such file or directory: /songs/a.sng");
  EXPECT_EQ(host.boxes[0].caption, "File Error");
  EXPECT_EQ(host.boxes[0].icon, Icon::Exclamation);
  EXPECT_TRUE(host.boxes[0].system_modal);
  EXPECT_EQ(host.boxes[1].text, "Permission denied: b.mid");
  EXPECT_EQ(host.boxes[2].text, ": c");
}

TEST(Messages, InternalErrorReports) {
  testing::TestHost host;
  ReportAssertion(host, "x != 0", "CONDUCT", 102);
  // Without a failed expression the report starts directly at the file name.
  ReportInternalError(host, "STAFF", 345);
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].text, "Exp: x != 0 FILE: CONDUCT, LINE: 102");
  EXPECT_EQ(host.boxes[0].caption, "Morvane Internal Error");
  EXPECT_EQ(host.boxes[1].text, "FILE: STAFF, LINE: 345");
}

TEST(Messages, SystemErrorsMapToTheFileErrorCodes) {
  const std::pair<int, int> cases[] = {{ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},  {EACCES, 5},
                                       {EBADF, 6},   {ENOMEM, 8},  {EINVAL, 19}, {EXDEV, 22},
                                       {ERANGE, 34}, {EEXIST, 35}, {EDEADLK, 36}};
  for (const auto& [errno_value, code] : cases) {
    // The codes are the program's own numbering, not errno values, so each pair is spelled out.
    EXPECT_EQ(file_error_code(errno_value), code) << errno_value;
    // Every code the mapping yields here must also have a text, or the box would show only the
    // path.
    EXPECT_FALSE(file_error_text(code).empty());
  }
}

}  // namespace
}  // namespace morvane
