// MXSETUP's window.
#include "mxsetup/mxsetup_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstring>

namespace morvane::mxsetup {

namespace {

// Shows the driver's ports and a form over its configuration file, and writes the form back when
// Save is pressed. The constructor creates the widgets first and calls load last, because load
// sets values on them. load keeps the file's text in old_text_, and save merges the fields into
// that text instead of reading the file again. readable_ records whether the file could be read
// and decides whether saving is allowed. The port tables show the list given to the constructor
// and do not follow the fields.
constexpr const char* CAPTION = "MIDI Setup";

// A spin box forces values into its range, so setting 20 on spin(50, 10000) shows 50, and 50 is
// what fields then returns.
QSpinBox* spin(int lo, int hi) {
  auto* s = new QSpinBox;
  s->setRange(lo, hi);
  return s;
}

// A drop-down list of the choices, each holding its value text.
QComboBox* choice_box(const std::vector<Choice>& choices) {
  auto* box = new QComboBox;
  for (const Choice& c : choices) box->addItem(c.label, QString(c.value));
  return box;
}

// findData gives -1 for a value not in the list. Raising that to 0 selects the first choice; an
// index of -1 would leave the box with no selection and chosen with an empty string.
void choose(QComboBox* box, const std::string& value) {
  box->setCurrentIndex(std::max(0, box->findData(QString::fromStdString(value))));
}

// Returns the value stored with the item, not its label: "mtc", not "MIDI time code (MTC)". Labels
// can therefore be reworded without touching what the file holds.
std::string chosen(const QComboBox* box) {
  return box->currentData().toString().toStdString();
}

QString q(const std::string& s) {
  return QString::fromStdString(s);
}
// Trimming makes a field of blanks count as empty, which setup_lines relies on when it leaves out
// a key or writes "none".
std::string s(const QLineEdit* e) {
  return e->text().trimmed().toStdString();
}

// Only ';' separates, so a name may contain blanks. Empty parts are dropped: "Synth A; ; Synth B"
// gives two names.
std::vector<std::string> split_list(const QString& text) {
  std::vector<std::string> out;
  for (const QString& part : text.split(';', Qt::SkipEmptyParts))
    if (!part.trimmed().isEmpty()) out.push_back(part.trimmed().toStdString());
  return out;
}

}  // namespace

MxSetupWindow::MxSetupWindow(const midimux::DeviceList& devices, std::string config_path,
                             QWidget* parent)
    : QWidget(parent), path_(std::move(config_path)) {
  setObjectName("MxSetup");
  setWindowTitle("Morvane MIDI Setup");
  auto* top = new QVBoxLayout(this);
  // A driver that cannot be asked leaves the tables empty but not the form, since the settings
  // come from the file and not from the driver.
  if (!devices.error.empty())
    top->addWidget(new QLabel("The driver could not be asked for its ports: " + q(devices.error)));
  top->addWidget(device_table("Outputs", devices.outputs));
  top->addWidget(device_table("Inputs", devices.inputs));
  top->addWidget(settings_form());
  top->addWidget(sync_form());
  auto* file = new QLabel("Configuration file: " + q(path_));
  file->setTextInteractionFlags(Qt::TextSelectableByMouse);
  top->addWidget(file);
  top->addWidget(
      new QLabel("Morvane reads this file when it starts: saved changes apply at "
                 "its next start."));
  status_ = new QLabel;
  top->addWidget(status_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  save_ = new QPushButton("&Save");
  auto* close = new QPushButton("&Close");
  buttons->addWidget(save_);
  buttons->addWidget(close);
  top->addLayout(buttons);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  load();
}

QWidget* MxSetupWindow::device_table(const char* title,
                                     const std::vector<midimux::DeviceEntry>& list) {
  auto* box = new QGroupBox(title);
  auto* table = new QTableWidget(static_cast<int>(list.size()), 5, box);
  // The title in lower case becomes the object name. The "outputs" and "inputs" fields of the
  // settings form bear the same names, so a lookup by name must also give the widget type.
  table->setObjectName(QString(title).toLower());
  table->setHorizontalHeaderLabels({"Port", "Name", "Kind", "State", "Reason"});
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  for (int r = 0; r < static_cast<int>(list.size()); ++r) {
    const midimux::DeviceEntry& d = list[r];
    const QString cells[5] = {QString::number(d.number), q(d.name), q(d.backend), q(d.state),
                              q(d.reason)};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // The tooltip holds the whole text for cells too narrow to show it.
      item->setToolTip(cells[c]);
      table->setItem(r, c, item);
    }
  }
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  const int rows = std::max<int>(1, static_cast<int>(list.size()));
  // Fixes the height so that the rows fit without scrolling, taking the first row's height for
  // each of them. With a header of 24, three rows of 30 and a frame of 1, that is 24 + 90 + 2 + 2
  // = 118.
  table->setFixedHeight(table->horizontalHeader()->height() + rows * table->rowHeight(0) +
                        2 * table->frameWidth() + 2);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(table);
  return box;
}

// The fields are kept in members because load fills them and fields reads them. They are created
// without a parent; the layouts hand them to the group box, which then owns them. Port and channel
// ranges start at 1, as the numbers in DriverSetup do.
QWidget* MxSetupWindow::settings_form() {
  auto* box = new QGroupBox("Settings");
  auto* form = new QFormLayout(box);
  outputs_ = new QLineEdit;
  inputs_ = new QLineEdit;
  soundfont_ = new QLineEdit;
  alsa_outputs_ = spin(1, 16);
  connect_out_ = new QLineEdit;
  connect_in_ = new QLineEdit;
  capture_ = new QLineEdit;
  port_ = spin(1, 256);
  channel_ = spin(1, 16);
  accent_ = spin(0, 127);
  key_ = spin(0, 127);
  speaker_accent_ = spin(0, 127);
  speaker_key_ = spin(0, 127);
  form->addRow("Outputs, in port order (synth alsa capture null):", outputs_);
  form->addRow("Inputs, in order:", inputs_);
  form->addRow("Built-in synth's SoundFont:", soundfont_);
  form->addRow("ALSA output ports:", alsa_outputs_);
  form->addRow("Connect ALSA outputs to (one name a port, ';' between):", connect_out_);
  form->addRow("Connect ALSA input from:", connect_in_);
  form->addRow("Capture file:", capture_);
  form->addRow("Metronome port:", port_);
  form->addRow("Metronome channel:", channel_);
  auto* keys = new QHBoxLayout;
  // The first pair is spelled out so that the element type can be deduced from it; the plain
  // braces after it take the same type.
  for (auto [label, box_] : {std::pair{"accent", accent_},
                             {"other beats", key_},
                             {"speaker accent", speaker_accent_},
                             {"speaker", speaker_key_}}) {
    keys->addWidget(new QLabel(label));
    keys->addWidget(box_);
  }
  form->addRow("Metronome keys:", keys);
  // Each field is named by its key in the file.
  const std::pair<QWidget*, const char*> names[] = {
      {outputs_, "outputs"},
      {inputs_, "inputs"},
      {soundfont_, "synth.soundfont"},
      {alsa_outputs_, "alsa.outputs"},
      {connect_out_, "alsa.connect_out"},
      {connect_in_, "alsa.connect_in"},
      {capture_, "capture.path"},
      {port_, "metronome.port"},
      {channel_, "metronome.channel"},
      {accent_, "metronome.accent_key"},
      {key_, "metronome.key"},
      {speaker_accent_, "metronome.speaker_accent_key"},
      {speaker_key_, "metronome.speaker_key"}};
  // Must run after the widgets are created, since the table above copies the pointers.
  for (const auto& [w, name] : names) w->setObjectName(name);
  return box;
}

QWidget* MxSetupWindow::sync_form() {
  auto* box = new QGroupBox("Synchronisation");
  auto* form = new QFormLayout(box);
  sync_source_ = choice_box(sync_source_choices());
  sync_input_ = spin(1, 256);
  sync_timeout_ = spin(50, 10000);
  // The suffix is display only: value() still gives the bare number that goes into the file.
  sync_timeout_->setSuffix(" ms");
  clock_out_ = new QLineEdit;
  mtc_out_ = new QLineEdit;
  mtc_rate_ = choice_box(mtc_rate_choices());
  form->addRow("The transport follows:", sync_source_);
  form->addRow("Input it follows:", sync_input_);
  form->addRow("Stop when the MIDI clock stops coming for:", sync_timeout_);
  form->addRow("Outputs that get MIDI clock (port numbers, blank: none):", clock_out_);
  form->addRow("Outputs that get MIDI time code:", mtc_out_);
  form->addRow("MIDI time code rate:", mtc_rate_);
  const std::pair<QWidget*, const char*> names[] = {
      {sync_source_, "sync.source"},      {sync_input_, "sync.input"},
      {sync_timeout_, "sync.timeout_ms"}, {clock_out_, "sync.clock_out"},
      {mtc_out_, "sync.mtc_out"},         {mtc_rate_, "sync.mtc_rate"}};
  for (const auto& [w, name] : names) w->setObjectName(name);
  return box;
}

// Fills the fields from the file. A missing file counts as readable and empty, so the form shows
// the parser's defaults and can be saved, which creates the file.
void MxSetupWindow::load() {
  int errno_value = 0;
  readable_ = read_text(path_, old_text_, errno_value);
  int errors = 0;
  // An unreadable file is parsed as empty text, so the fields still hold defaults while saving is
  // blocked below.
  const DriverSetup setup = setup_from(midimux::parse_config(readable_ ? old_text_ : "", errors));
  outputs_->setText(q(setup.outputs));
  inputs_->setText(q(setup.inputs));
  soundfont_->setText(q(setup.soundfont));
  alsa_outputs_->setValue(setup.alsa_outputs);
  QStringList connects;
  for (const std::string& c : setup.connect_out) connects << q(c);
  // Joined with the separator that split_list cuts at, so the names come back unchanged from
  // fields when the text is not edited.
  connect_out_->setText(connects.join("; "));
  connect_in_->setText(q(setup.connect_in));
  capture_->setText(q(setup.capture_path));
  port_->setValue(setup.click_port);
  channel_->setValue(setup.click_channel);
  accent_->setValue(setup.accent_key);
  key_->setValue(setup.key);
  speaker_accent_->setValue(setup.speaker_accent_key);
  speaker_key_->setValue(setup.speaker_key);
  choose(sync_source_, setup.sync_source);
  sync_input_->setValue(setup.sync_input);
  sync_timeout_->setValue(setup.sync_timeout_ms);
  clock_out_->setText(q(setup.clock_out));
  mtc_out_->setText(q(setup.mtc_out));
  choose(mtc_rate_, setup.mtc_rate);
  if (!readable_) {
    // Saving over a file that could not be read would lose whatever it holds.
    save_->setEnabled(false);
    status_text_ = q(path_) + ": " + std::strerror(errno_value) + ". Nothing can be saved.";
  } else if (errors > 0) {
    status_text_ =
        QString("%1 line(s) of the file could not be used; the driver ignores them.").arg(errors);
  }
  status_->setText(status_text_);
}

// The counterpart of load: a setting added to DriverSetup needs a line in both. If it were left
// out here, each save would write the struct's default over the user's value.
DriverSetup MxSetupWindow::fields() const {
  DriverSetup d;
  d.outputs = s(outputs_);
  d.inputs = s(inputs_);
  d.soundfont = s(soundfont_);
  d.alsa_outputs = alsa_outputs_->value();
  d.connect_out = split_list(connect_out_->text());
  d.connect_in = s(connect_in_);
  d.capture_path = s(capture_);
  d.click_port = port_->value();
  d.click_channel = channel_->value();
  d.accent_key = accent_->value();
  d.key = key_->value();
  d.speaker_accent_key = speaker_accent_->value();
  d.speaker_key = speaker_key_->value();
  d.sync_source = chosen(sync_source_);
  d.sync_input = sync_input_->value();
  d.sync_timeout_ms = sync_timeout_->value();
  d.clock_out = s(clock_out_);
  d.mtc_out = s(mtc_out_);
  d.mtc_rate = chosen(mtc_rate_);
  return d;
}

const QString& MxSetupWindow::status() const {
  return status_text_;
}

// The status is set before the message box because warning waits until the user closes it; the
// window behind already shows the text by then.
void MxSetupWindow::fail(const QString& text) {
  status_text_ = text;
  status_->setText(text);
  QMessageBox::warning(this, CAPTION, text);
}

bool MxSetupWindow::save() {
  // The button is disabled in this case, but save can also be called directly, so the rule is kept
  // here as well.
  if (!readable_) return false;
  const DriverSetup setup = fields();
  // Checked before anything is merged or written, so a refused value leaves both the file and
  // old_text_ as they were. Unusable lines under other keys do not stop a save, because only the
  // setup's lines are counted.
  if (setup_errors(setup) > 0) {
    fail(
        "The outputs or inputs name an unknown or repeated kind, a list of outputs holds "
        "something other than port numbers, or a field is empty. Nothing was saved.");
    return false;
  }
  const std::string text = merged_config(old_text_, setup);
  int errno_value = 0;
  if (!write_config(path_, text, errno_value)) {
    fail(q(path_) + ": " + std::strerror(errno_value) + ". The old file is unchanged.");
    return false;
  }
  // Updated only after a successful write, so the next save merges into what the file now holds.
  // After a failed write the earlier text stays, and the user can try again with the same fields.
  old_text_ = text;
  status_text_ = "Saved. Morvane applies the new set-up at its next start.";
  status_->setText(status_text_);
  return true;
}

}  // namespace morvane::mxsetup
