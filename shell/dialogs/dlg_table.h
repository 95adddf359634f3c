// The table a table-driven dialog runs from: its template's name and one entry per control,
// binding the control to a program variable with a kind, limits and, for name fields, the
// names it offers.
#pragma once

#include <string>
#include <vector>

namespace morvane::dialogs {

enum DlgKind : int {
  DLG_TEXT = 0,
  DLG_NUMBER = 1,
  DLG_RADIO = 2,
  DLG_CHECK = 3,
  DLG_NAME = 4,
  DLG_NAME_KEY = 5,         // a name field that also takes MIDI keys
  DLG_NUMBER_VELOCITY = 6,  // a number field that also takes MIDI velocities
  DLG_UP = 7,               // steps the entry before it up
  DLG_DOWN = 8,             // steps the entry two before it down
  DLG_TEXT_PLAIN = 9,
  DLG_TEXT_CONTROLLER = 11,  // a text field that also takes MIDI controller numbers
  DLG_NUMBER_PROGRAM = 12,   // a number field that also takes MIDI program numbers
  DLG_LIST = 13,
};

struct DlgEntry {
  int id = 0;
  bool enabled = true;
  DlgKind kind = DLG_NUMBER;
  int* value = nullptr;         // numbers, radio groups, check boxes, names, lists
  std::string* text = nullptr;  // text kinds
  // Numbers: the range. Radio buttons: the first and last id of the group. Names: the last
  // index in high.
  int low = 0, high = 0;
  int limit = 0;  // the most characters of a text or name field
  const std::vector<std::string>* names = nullptr;
  bool wraps = true;  // the up and down buttons wrap at the limits instead of stopping

  static DlgEntry number(int id, int& v, int low, int high, DlgKind kind = DLG_NUMBER) {
    return {id, true, kind, &v, nullptr, low, high, 6};
  }
  static DlgEntry radio(int id, int& v, int first, int last) {
    return {id, true, DLG_RADIO, &v, nullptr, first, last};
  }
  static DlgEntry check(int id, int& v) { return {id, true, DLG_CHECK, &v}; }
  static DlgEntry name(int id, int& v, const std::vector<std::string>& names, int limit,
                       DlgKind kind = DLG_NAME) {
    return {id, true, kind, &v, nullptr, 0, static_cast<int>(names.size()) - 1, limit, &names};
  }
  static DlgEntry text_field(int id, std::string& t, int limit, DlgKind kind = DLG_TEXT) {
    return {id, true, kind, nullptr, &t, 0, 0, limit};
  }
  static DlgEntry up(int id) { return {id, true, DLG_UP}; }
  static DlgEntry down(int id) { return {id, true, DLG_DOWN}; }
  static DlgEntry list(int id, int& v, const std::vector<std::string>* names = nullptr) {
    return {id, true, DLG_LIST, &v, nullptr, 0, 0, 0, names};
  }
};

struct DlgDescriptor {
  std::string resource;  // the template, resources/dialogs/<resource>.ui
  std::vector<DlgEntry> entries;

  // The entry of a control, or null.
  DlgEntry* find(int id);

  // Appending entries: a number with its up and down buttons (0: none), a radio group bound
  // to one variable, check boxes.
  void add_number(int id, int& v, int low, int high, int up = 0, int down = 0,
                  DlgKind kind = DLG_NUMBER);
  void add_radios(int first, int last, int& v);
  void add_check(int id, int& v) { entries.push_back(DlgEntry::check(id, v)); }
};

// The dialog results.
enum DlgResult : int { DLG_CANCEL = 0, DLG_OK = 1, DLG_YES = 6, DLG_NO = 7 };

}  // namespace morvane::dialogs
