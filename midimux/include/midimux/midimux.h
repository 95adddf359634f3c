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
  MX_NOTIFY_INPUT = 0x1110,     /* MIDI input waiting in the input ring */
  MX_NOTIFY_RUN_BEGUN = 0x1111, /* wparam nonzero: the song position became 0 */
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

/* ---- Additions of this driver, beyond the classic entry points ------------------------------
 * None of these has an ordinal. Those marked "before MxOpen" take effect at the next open of
 * the first port; called later they return 0 and change nothing. */

/* Parameters beyond the classic table. */
enum MxExtraParam {
  MX_PARAM_PLAY_PRESSED = 32,   /* posted only (0x1190): normal play again after fast forward */
  MX_PARAM_POSITION = 40,       /* get: the song position in ticks, at any time */
  MX_PARAM_SYNC_INPUT = 41,     /* get: the 0-based input whose clock or time code is followed */
  MX_PARAM_OUTPUT_FAILED = 120, /* posted only (0x1190): lparam = the output that failed while
                                   playing and was closed; MxOutputInfo gives the reason */
  MX_PARAM_INPUT_LOST = 121,    /* posted only (0x1190): lparam = MIDI input messages lost since
                                   the last such notice, because the input ring and the
                                   driver's backlog behind it were full (the program did not
                                   read the ring for seconds); posted once the ring is read
                                   again */
  MX_PARAM_SYNC_LOST = 122      /* posted only (0x1190): the MIDI clock followed stopped coming
                                   during a run, so the driver stopped the run; lparam = 1 */
};

/* Values of parameter 3, the sync source. */
enum MxSyncSource { MX_SYNC_INTERNAL = 0, MX_SYNC_CLOCK = 1, MX_SYNC_MTC = 2 };

/* Counters of input the driver skipped, clamped or dropped instead of playing. They only
 * grow, from 0 at MxOpen of the first port, until MxResetStatistics. */
typedef struct MxStatistics {
  uint64_t played;              /* messages emitted from the sequencer queue */
  uint64_t direct_sent;         /* messages emitted from the direct port */
  uint64_t echoed;              /* input messages echoed */
  uint64_t clicks;              /* metronome and lead-in notes emitted */
  uint64_t queue_bad_status;    /* queue records with a status the driver does not play */
  uint64_t queue_stray_bytes;   /* bytes skipped where a queue record should start */
  uint64_t queue_bad_data;      /* records with a data byte above 127, skipped */
  uint64_t sysex_unterminated;  /* sysex streams ended by another status, not by 0xF7 */
  uint64_t sysex_too_long;      /* sysex messages longer than the driver holds, dropped */
  uint64_t missing_port;        /* messages for an output that does not exist, dropped */
  uint64_t unavailable_output;  /* messages for an output that is not open, dropped */
  uint64_t bad_handle;          /* MxSend with a handle that is not open */
  uint64_t direct_bad_message;  /* direct messages that are not channel messages */
  uint64_t tempo_zero;          /* tempo records of value 0 in the tempo block, skipped */
  uint64_t tempo_unordered;     /* tempo block records earlier than the one before, skipped */
  uint64_t tempo_count_clamped; /* tempo block byte counts past the capacity or not a
                                   multiple of 7, clamped */
  uint64_t tempo_guard_busy;    /* reads of the tempo block given up while it was edited */
  uint64_t param_clamped;       /* MxSetParam, MxLocate, MxThru* values out of range, clamped */
  uint64_t param_unknown;       /* unknown parameters or indices, ignored */
  uint64_t input_filtered;      /* system common and real-time input, not put in the ring */
  uint64_t input_dropped;       /* input lost because the input ring and backlog were full */
  uint64_t output_failures;     /* outputs closed because they failed while playing */
  uint64_t config_errors;       /* lines of the configuration file that were ignored */
  uint64_t late_over_1ms;       /* queue messages emitted more than 1 ms after their time */
  uint64_t wakeups;             /* times the driver thread woke (none while stopped and idle) */
  uint64_t subscriber_missed;   /* messages one receiver of an ALSA output missed (stalled, or
                                   the message did not fit it) while the others got them */
} MxStatistics;

/* Copies the counters into out (size = sizeof(MxStatistics) or less, for older callers).
 * Returns the number of bytes written, 0 when no port is open. */
int MxGetStatistics(MxStatistics* out, int size);
void MxResetStatistics(void);

/* What one output or input is and whether it works. */
enum MxDeviceState {
  MX_DEVICE_OPEN = 1,        /* working */
  MX_DEVICE_UNAVAILABLE = 2, /* could not start; reason says why; messages to it are dropped */
  MX_DEVICE_CLOSED = 3       /* failed while playing and was closed; reason says why */
};
typedef struct MxDeviceInfo {
  char name[64];            /* as MxOutputName gives it, untruncated */
  char backend[16];         /* "synth", "alsa", "capture" or "null" */
  int32_t state;            /* MxDeviceState */
  int32_t number_on_device; /* 0-based port number within its backend */
  char reason[192];         /* why it is not open, or a note on an open one; empty otherwise */
} MxDeviceInfo;

/* 1 and out filled when the output (or input) exists, else 0. Port numbers stay fixed for
 * the whole open: an output that could not start keeps its number. */
int MxOutputInfo(int output_index, MxDeviceInfo* out);
int MxInputInfo(int input_index, MxDeviceInfo* out);

/* Before MxOpen: read the configuration from path instead of
 * $XDG_CONFIG_HOME/morvane/midimux.conf (~/.config/morvane/midimux.conf); NULL restores the
 * default. MxConfigPath copies the path in use (or to be used) into buffer; returns 1 when it
 * fits. */
int MxSetConfigPath(const char* path);
int MxConfigPath(char* buffer, int size);

/* Before MxOpen: on = 1 runs the driver on a virtual clock that only MxAdvanceClock moves.
 * There is no driver thread then: everything that falls due is emitted, and every
 * notification is delivered, synchronously inside the call that made it due (MxAdvanceClock,
 * MxSend, MxStart, ...). Used by tests and for rendering. */
int MxUseVirtualClock(int on);
/* Before MxOpen: on = 1 keeps devices that start in the background (the synth loading its
 * SoundFont, the ALSA sequencer client) from starting at the open, so that a program can
 * first show its window and then begin them with MxBeginDeviceStarts. Until they start they
 * hold what they are sent, as they do while starting, and their inputs receive nothing. What
 * needs to know how they went begins them itself, and waits, if nobody did: MxStart,
 * MxOutputInfo and MxInputInfo. Devices never begun are not started at all. No effect
 * on the virtual clock, where every device starts at the open. Returns 1, or 0 when called
 * after the open. */
int MxDeferDeviceStarts(int on);
/* Begins the devices held back by MxDeferDeviceStarts, if not begun yet, without waiting for
 * them. Returns 1, or 0 when no port is open. */
int MxBeginDeviceStarts(void);
/* Microseconds of the driver's clock since MxOpen of the first port. */
int64_t MxClockNowUs(void);
/* Virtual clock only: moves the clock forward by microseconds, stopping at every moment
 * where something falls due. Returns 1, or 0 on the real clock or when not open. */
int MxAdvanceClock(int64_t microseconds);

/* Hands MIDI bytes to the driver as if they had arrived on that input now (a byte stream:
 * running status, sysex and real-time bytes are understood). Returns 1 when the input
 * exists. Used by tests and by on-screen keyboards. */
int MxInjectInput(int input_index, const uint8_t* bytes, int count);

/* The capture output writes to path from now on (NULL stops writing). Returns 1 on success;
 * 0 when there is no capture output or the file cannot be created. */
int MxSetCapturePath(const char* path);

/* Virtual clock and an open synth output: from now on the synth's sound is written into a
 * WAV file (16-bit stereo, the synth's sample rate) as MxAdvanceClock moves the clock.
 * MxRenderWav(NULL) finishes the file: it is written beside path and renamed over it only
 * then, so a failed render never destroys an older file. Returns 1 on success. */
int MxRenderWav(const char* path);

#ifdef __cplusplus
}
#endif

#endif
