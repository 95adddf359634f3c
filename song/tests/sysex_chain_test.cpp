// Sysex data chains: blocks of 512 bytes, lengths, copies that own their blocks.
#include "song/tests/song_fixture.h"

namespace morvane::song {
namespace {

using SysexChain = SongTest;

TEST_F(SysexChain, SixHundredBytesTakeTwoBlocks) {
  std::vector<uint8_t> data(600);
  // Values stay below 128 because a byte with bit 7 set would end a block early and spoil the
  // split into 512 and 88.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 128);
  const uint16_t ref = song.sysex.build_from(data);
  ASSERT_NE(ref, 0);
  EXPECT_EQ(song.sysex.block(ref).count, 512);
  const uint16_t second = song.sysex.block(ref).next;
  ASSERT_NE(second, 0);
  EXPECT_EQ(song.sysex.block(second).count, 88);
  EXPECT_EQ(song.sysex.block(second).next, 0);
  EXPECT_EQ(song.sysex.length(ref), 600u);
  EXPECT_EQ(song.sysex.bytes(ref), data);
}

TEST_F(SysexChain, AByteWithBitSevenEndsItsBlockUncounted) {
  // The 0xF7 is stored in the first block but left out of its count of 2, and 0x42 goes on in the
  // next block. Reading the chain back therefore skips the 0xF7.
  const uint8_t data[] = {0x41, 0x10, 0xF7, 0x42};
  const uint16_t ref = song.sysex.build_from(data);
  EXPECT_EQ(song.sysex.block(ref).count, 2);
  EXPECT_EQ(song.sysex.block(ref).data[2], 0xF7);
  EXPECT_EQ(song.sysex.bytes(ref), (std::vector<uint8_t>{0x41, 0x10, 0x42}));
}

TEST_F(SysexChain, AnEmptySourceGivesNoChain) {
  // Reference 0 stands for no chain, and asking for its length is allowed.
  EXPECT_EQ(song.sysex.build_from({}), 0);
  EXPECT_EQ(song.sysex.length(0), 0u);
}

TEST_F(SysexChain, ACopiedEventOwnsItsOwnBlocks) {
  std::vector<uint8_t> data(600, 0x55);
  Event source = make_event(SYSEX, 0);
  source.set_sysex_ref(song.sysex.build_from(data));
  Event copy{};
  copy_event(song, &copy, source);
  ASSERT_NE(copy.sysex_ref(), source.sysex_ref());
  // The source is released first, so the copy's bytes can only come from its own two blocks.
  song.sysex.release(source.sysex_ref());
  EXPECT_EQ(song.sysex.bytes(copy.sysex_ref()), data);
  EXPECT_EQ(song.sysex.blocks_in_use(), 2u);
}

TEST_F(SysexChain, ClearingATrackReleasesItsChains) {
  const uint8_t data[] = {1, 2};
  Event e = make_event(SYSEX, 0);
  e.set_sysex_ref(song.sysex.build_from(data));
  set_track(3, {e});
  // The track owns the chains its events refer to, so clearing it must give the block back.
  clear_track(song, 3);
  EXPECT_EQ(song.sysex.blocks_in_use(), 0u);
}

}  // namespace
}  // namespace morvane::song
