/* The MIDIMUX driver interface: the C ABI of libmidimux.so, the parameters it answers, the
 * notifications it posts and the shared blocks it reads and writes. Both sides include this.
 *
 * Units: ticks are song ticks at 480 per quarter note; parameters and handles are 16-bit
 * values carried in ints, "long" values are 32-bit. The program loads the library by name
 * (MIDIMUX_LIBRARY_NAME), first from the program's directory, then through the library path.
 */
#ifndef MIDIMUX_MIDIMUX_H
#define MIDIMUX_MIDIMUX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MIDIMUX_LIBRARY_NAME "libmidimux.so"

/* Ordinals: the number of each entry point, kept so that reports and the documentation can
 * name them as the driver's users know them. The library exports the names below. */
enum MxOrdinal {
  MX_ORD_OPEN = 2,
  MX_ORD_CLOSE = 3,
  MX_ORD_GET_PARAM = 10,
  MX_ORD_OUTPUT_NAME = 11,
  MX_ORD_SET_TEMPO_MAP = 13,
  MX_ORD_START = 14,
  MX_ORD_STOP = 15,
  MX_ORD_SEND = 18,
  MX_ORD_LOCATE_MS = 22,
  MX_ORD_LOCATE = 23,
  MX_ORD_SET_PARAM = 24,
  MX_ORD_ACK_POSITION = 26,
  MX_ORD_FAST_FORWARD = 27,
  MX_ORD_END_FAST_FORWARD = 28,
  MX_ORD_THRU_CHANNEL = 30,
  MX_ORD_THRU_PORT = 35,
  MX_ORD_RESET = 38
};

/* Port kinds of MxOpen. */
enum MxPortKind { MX_KIND_SEQUENCER = 1, MX_KIND_DIRECT = 4 };

/* A handle below this value is a failure of MxOpen. */
#define MX_HANDLE_MIN 32

/* Parameters of MxGetParam and MxSetParam. */
enum MxParam {
  MX_PARAM_INPUTS = 0,        /* get: number of MIDI inputs */
  MX_PARAM_OUTPUTS = 1,       /* get: number of MIDI outputs */
  MX_PARAM_SYNC_SOURCE = 3,   /* get: 0 internal, 1 MIDI sync, 2 MTC/SMPTE */
  MX_PARAM_ECHO = 5,          /* get, set: MIDI echo on */
  MX_PARAM_COUNTER = 6,       /* get: ticks after MxLocateMs; the counter value */
  MX_PARAM_RUNNING = 7,       /* get: nonzero while playing or recording */
  MX_PARAM_TEMPO = 8,         /* get, set: beats per minute */
  MX_PARAM_BEATS = 9,         /* get, set: beats per measure */
  MX_PARAM_CLICK_ON = 10,     /* set: metronome on for this run */
  MX_PARAM_CLICK_ACCENT = 18, /* get, set: metronome accent */
  MX_PARAM_SONG_BYTE_0 = 22,  /* set: 22-25, one byte each from the song file */
  MX_PARAM_SONG_BYTE_1 = 23,
  MX_PARAM_SONG_BYTE_2 = 24,
  MX_PARAM_SONG_BYTE_3 = 25,
  MX_PARAM_LEADIN_ON = 27,    /* set: lead-in on for this run */
  MX_PARAM_LEADIN_BEATS = 28, /* get, set: lead-in length in beats */
  MX_PARAM_FAST_FORWARD = 31, /* get: above 1 while fast-forward is in effect */
  MX_PARAM_BEAT_TICKS = 33,   /* get, set: 1920 divided by the meter denominator */
  MX_PARAM_CLICK_SOUND = 34,  /* get, set: 1 MIDI, 2 PC speaker */
  MX_PARAM_SMPTE_ABS = 37,    /* get: SMPTE time in frames, absolute */
  MX_PARAM_SMPTE_REL = 38     /* get: SMPTE time in frames, relative */
};

/* Notifications the driver posts through the callback given to MxOpen. */
enum MxNotification {
  MX_NOTIFY_INPUT = 0x1110,        /* MIDI input waiting in the input ring */
  MX_NOTIFY_RUN_BEGUN = 0x1111,    /* wparam nonzero: the song position became 0 */
  MX_NOTIFY_RUN_ENDED = 0x1112,
  MX_NOTIFY_POSITION = 0x1113,     /* lparam: song position in ticks; waits for MxAckPosition */
  MX_NOTIFY_COUNTER = 0x1114,      /* redraw the counter from parameter 6 */
  MX_NOTIFY_CURSOR_RESET = 0x1122, /* reset the play cursors when stopped */
  MX_NOTIFY_MOVED = 0x1123,        /* the driver moved the song position to lparam */
  MX_NOTIFY_TEMPO_TAKEN = 0x1181,  /* another program took the tempo map */
  MX_NOTIFY_PARAM = 0x1190         /* wparam: parameter, lparam: value */
};

/* The notification callback. The driver may call it from its own threads, so it must be
 * safe to call from any thread; the program hands the message on to its own thread. */
typedef void (*MxNotifyFn)(void* context, uint32_t message, uint32_t wparam, int32_t lparam);

/* Every shared block starts with this 14-byte header of 16-bit words; the data area follows
 * at byte 14. Indices are read and written atomically: the producer publishes the write index
 * with release order after the bytes it covers, the consumer reads it with acquire order. */
typedef struct MxBlockHeader {
  uint16_t capacity;    /* bytes in the data area */
  uint16_t write_index; /* next byte to be written; in the tempo block: bytes of conductor
                           records before the end marker */
  uint16_t read_index;  /* next byte to be read */
  uint16_t tempo_guard; /* tempo block only: even when the conductor is consistent, odd while
                           the program edits it (bumped before and after every change) */
  uint16_t driver[3];   /* the driver's own */
} MxBlockHeader;

#define MX_BLOCK_HEADER_BYTES 14
#define MX_BLOCK_DATA(header) ((uint8_t*)(header) + MX_BLOCK_HEADER_BYTES)

/* Sizes of the five shared blocks: capacity of the data area and the whole block. */
#define MX_SEQ_INPUT_CAPACITY 800
#define MX_SEQ_OUTPUT_CAPACITY 16384
#define MX_DIRECT_INPUT_CAPACITY 800
#define MX_DIRECT_OUTPUT_CAPACITY 16384
#define MX_TEMPO_CAPACITY 63700
#define MX_SEQ_INPUT_BYTES 815
#define MX_SEQ_OUTPUT_BYTES 16399
#define MX_DIRECT_INPUT_BYTES 815
#define MX_DIRECT_OUTPUT_BYTES 16400
#define MX_TEMPO_BYTES 63715

/* Layout of a queued record in the sequencer output ring (8 bytes, written by MxSend):
 * status, output port, absolute tick time (4 bytes, little-endian), data1, data2.
 * Status DATA_END (0xFC) is the end-of-song record. System exclusive is written by the
 * program itself: 0xF0, port, time (4), the data bytes, then 0xF7, port, 4 zero bytes. */
#define MX_QUEUE_RECORD_BYTES 8
#define MX_QUEUE_END_OF_SONG 0xFC

/* The entry points. */
int MxOpen(void* instance, MxNotifyFn notify, void* notify_context, int kind,
           MxBlockHeader* input_block, MxBlockHeader* output_block);
void MxClose(int handle);
int32_t MxGetParam(int param);
int MxOutputName(char* buffer26, int output_index, int reserved);
int MxSetTempoMap(int sequencer_handle, MxBlockHeader* tempo_block);
int MxStart(int reserved);
void MxStop(void);
/* Sequencer handle: message is one 8-byte event record (status, time, data1, data2, spare)
 * with an absolute tick time, queued. Direct handle: message is 3 bytes, sent at once.
 * Nonzero = taken, 0 = queue full. Never blocks. */
int MxSend(int handle, const uint8_t* message, int output_port);
void MxLocateMs(int32_t milliseconds);
void MxLocate(int32_t ticks);
void MxSetParam(int param, int32_t value);
void MxAckPosition(int sequencer_handle);
void MxFastForward(void);
void MxEndFastForward(void);
void MxThruChannel(int input_index, int channel);
void MxThruPort(int input_index, int output_port);
void MxReset(void);

#ifdef __cplusplus
}
#endif

#endif
