// The transport bar on the offscreen platform: clicks stepping the fields with their
// wrap-arounds and refusals, the auto-repeat on the host's timer, the buttons' bitmaps and
// keys, the counters while running, and repainting only the characters that changed.
#include <QTest>

#include "song/CONDUCT.h"
#include "testing/qt/qt_test_registry.h"
#include "views/qt_tests/views_rig.h"
#include "views/transport_bar.h"
#include "views/views_engine_ui.h"

namespace morvane::views::testing {

namespace {

// What a widget shows, in one pixel format so that pictures compare.
QImage picture(QWidget* w) {
  // grab() paints the widget afresh, so the picture shows its present state even when a repaint is
  // still queued.
  return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Couples a bar to the rig's engine in both directions: clicks go into the engine, and its redraw
// notices come back through ui. A test can therefore click and read the displayed text without
// asking for a redraw itself.
struct Bar : EngineRig {
  explicit Bar(int screen_class = 2, int cw = 8)
      : bar(engine, screen_class, cw, bundle_resources(), nullptr) {
    // The engine's redraw notices go to the bar, as the program routes them.
    ui.transport = &bar;
    bar.resize(bar.layout().right() + 20, bar.layout().bar_height());
    bar.show();
    (void)QTest::qWaitForWindowExposed(&bar);
  }
  // A point inside a click area: the bar, beat and tick fields, the meter halves, the tempo.
  QPoint at(engine::StepArea area) const {
    const TransportLayout& l = bar.layout();
    const int c = l.counter_x();
    // The position fields are measured from the counter's left edge, the meter and tempo from the
    // bar's. The two meter halves share a column and differ only in height, 5 against 25. These
    // are fixed numbers, so a layout that moves the fields needs new ones here.
    switch (area) {
      case engine::StepArea::Bar:
        return {c + 3 * l.cw, 10};
      case engine::StepArea::Beat:
        return {c + 10 * l.cw, 10};
      case engine::StepArea::Tick:
        return {c + 17 * l.cw, 10};
      case engine::StepArea::Numerator:
        return {67 * l.cw, 5};
      case engine::StepArea::Denominator:
        return {67 * l.cw, 25};
      case engine::StepArea::Tempo:
        return {72 * l.cw, 10};
    }
    // Reached only for an area without a case above.
    return {};
  }
  void click(engine::StepArea area, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(&bar, button, {}, at(area));
    // Lets the queued repaint happen, so that painted_characters() includes this click.
    QCoreApplication::processEvents();
  }
  // Declared before ui, which holds a pointer to it: ui is destroyed first, so the pointer does
  // not outlive the bar.
  Transport bar;
  ViewsEngineUi ui{engine, nullptr};
};

}  // namespace

class TransportBarTest : public QObject {
  Q_OBJECT
 private slots:
  void clicks_step_the_position_fields() {
    Bar b;
    b.click(engine::StepArea::Bar);
    b.click(engine::StepArea::Beat);
    b.click(engine::StepArea::Tick);
    // One bar of four 480-tick beats, one beat and one tick make 2401. Bars and beats are shown
    // from 1 and ticks from 0, hence 2:02:001.
    QCOMPARE(b.engine.song_position(), uint32_t(4 * 480 + 480 + 1));
    QCOMPARE(b.bar.counter_text(), std::string("  2:02:001"));
    b.click(engine::StepArea::Tick, Qt::RightButton);
    b.click(engine::StepArea::Tick, Qt::RightButton);
    // Two ticks back from 2401 is 2399, which crosses the start of the beat: a step moves the
    // whole position and is not held inside its field.
    QCOMPARE(b.engine.song_position(), uint32_t(4 * 480 + 480 - 1));
    b.engine.SetSongPosition(0);
    b.click(engine::StepArea::Bar, Qt::RightButton);   // bar 1 stays
    b.click(engine::StepArea::Tick, Qt::RightButton);  // position 0 stays
    QCOMPARE(b.engine.song_position(), uint32_t(0));
  }

  void meter_and_tempo_wrap_around() {
    Bar b;
    std::vector<int> units;
    // Six clicks walk the whole ring of units from 4 and back to it, so the right clicks below
    // start from the same place and must give the reverse order.
    for (int i = 0; i < 6; ++i) {
      b.click(engine::StepArea::Denominator);
      units.push_back(b.song.seqinfo.beat_unit);
    }
    QCOMPARE(units, (std::vector<int>{8, 16, 32, 1, 2, 4}));
    units.clear();
    for (int i = 0; i < 6; ++i) {
      b.click(engine::StepArea::Denominator, Qt::RightButton);
      units.push_back(b.song.seqinfo.beat_unit);
    }
    QCOMPARE(units, (std::vector<int>{2, 1, 32, 16, 8, 4}));
    // The upper ends are set directly, and one more step from 32 beats or from tempo 300 must come
    // round to 1.
    b.song.seqinfo.beats = 32;
    b.click(engine::StepArea::Numerator);
    QCOMPARE(int(b.song.seqinfo.beats), 1);
    song::set_tempo(b.song, 300);
    b.click(engine::StepArea::Tempo);
    QCOMPARE(int(b.song.seqinfo.tempo), 1);
    QCOMPARE(b.bar.tempo_text(), std::string("1   "));
  }

  void only_the_tempo_steps_while_running() {
    Bar b;
    // The fake driver now reports a run. Bar and Numerator clicks must be refused, while the tempo
    // still goes from 120 to 121.
    b.fake->params[MX_PARAM_RUNNING] = 1;
    b.click(engine::StepArea::Bar);
    b.click(engine::StepArea::Numerator);
    b.click(engine::StepArea::Tempo);
    QCOMPARE(b.engine.song_position(), uint32_t(0));
    QCOMPARE(int(b.song.seqinfo.beats), 4);
    QCOMPARE(int(b.song.seqinfo.tempo), 121);
  }

  void a_held_click_repeats_after_500_then_every_100_ms() {
    Bar b;
    // Pressed and not released: the first step comes with the press itself, before any timer.
    QTest::mousePress(&b.bar, Qt::RightButton, {}, b.at(engine::StepArea::Tempo));
    QCOMPARE(int(b.song.seqinfo.tempo), 119);
    QCOMPARE(b.host.timers.at(engine::TRANSPORT_TIMER).ms, 500);
    // Fired by hand, so nothing waits half a second. The first firing steps once and sets the
    // timer again at the shorter interval; the next two take 118 to 116.
    b.host.fire_timer(engine::TRANSPORT_TIMER);
    QCOMPARE(int(b.song.seqinfo.tempo), 118);
    QCOMPARE(b.host.timers.at(engine::TRANSPORT_TIMER).ms, 100);
    b.host.fire_timer(engine::TRANSPORT_TIMER);
    b.host.fire_timer(engine::TRANSPORT_TIMER);
    QCOMPARE(int(b.song.seqinfo.tempo), 116);
    QTest::mouseRelease(&b.bar, Qt::RightButton, {}, b.at(engine::StepArea::Tempo));
    // A timer left behind would go on stepping the tempo after the button is up.
    QVERIFY(b.host.timers.count(engine::TRANSPORT_TIMER) == 0);
  }

  void the_cursor_shows_where_a_click_steps() {
    Bar b;
    QTest::mouseMove(&b.bar, b.at(engine::StepArea::Tempo));
    QVERIFY(b.bar.cursor().shape() != Qt::ArrowCursor);
    // A spot outside the stepping fields, where the plain arrow must come back.
    QTest::mouseMove(&b.bar, QPoint(30 * b.bar.layout().cw, 10));
    QCOMPARE(b.bar.cursor().shape(), Qt::ArrowCursor);
  }

  void buttons_show_gray_down_and_up_and_give_their_keys() {
    Bar b;
    const auto looks = [&](int index) { return picture(b.bar.button(index)); };
    const QImage play_up = looks(engine::BUTTON_PLAY);
    b.engine.SetButtonDown(engine::BUTTON_RECORD);
    QCoreApplication::processEvents();
    QVERIFY(looks(engine::BUTTON_PLAY) != play_up);  // gray while Record is down
    // Stop releases Record, and Play must return to exactly the picture taken at the start.
    b.engine.SetButtonDown(engine::BUTTON_STOP);
    QCOMPARE(looks(engine::BUTTON_PLAY), play_up);
    bool focused = false;
    // The callback must run on a button click as well as the button's own action, so both are
    // checked after the one click.
    b.bar.set_return_focus([&] { focused = true; });
    QTest::mouseClick(b.bar.button(engine::BUTTON_PLAY), Qt::LeftButton);
    QVERIFY(b.engine.running());
    QVERIFY(focused);
    QTest::mouseClick(b.bar.button(engine::BUTTON_STOP), Qt::LeftButton);
    QVERIFY(!b.engine.running());
  }

  void rewind_shows_down_while_held() {
    Bar b;
    TransBtnClass* rewind = b.bar.button(engine::BUTTON_REWIND);
    const QImage up = picture(rewind);
    QTest::mousePress(rewind, Qt::LeftButton);
    QVERIFY(picture(rewind) != up);
    // The position is moved while the button is held, so the 0 at the end can only come from the
    // release and not from the press.
    b.engine.SetSongPosition(960);
    QTest::mouseRelease(rewind, Qt::LeftButton);
    QCOMPARE(picture(rewind), up);
    QCOMPARE(b.engine.song_position(), uint32_t(0));
  }

  void running_counter_shows_beat_starts() {
    Bar b;
    b.fake->params[MX_PARAM_RUNNING] = 1;
    // With 480 ticks to a beat, 100 and 300 both lie in the first beat and show its start, tick
    // 000. Position 487 is 7 ticks into the second beat and shows 1:02:000.
    b.engine.SetSongPosition(100);
    b.bar.redraw(engine::Field::Counters);
    QCOMPARE(b.bar.counter_text(), std::string("  1:01:000"));
    b.engine.SetSongPosition(300);
    b.bar.redraw(engine::Field::Counters);
    QCOMPARE(b.bar.counter_text(), std::string("  1:01:000"));
    b.engine.SetSongPosition(480 + 7);
    b.bar.redraw(engine::Field::Counters);
    QCOMPARE(b.bar.counter_text(), std::string("  1:02:000"));
  }

  void the_lead_in_counts_in_the_counters_place() {
    Bar b;
    b.fake->params[MX_PARAM_BEAT_TICKS] = 480;
    // The run is started first; the count and its notice are then supplied by hand, as the driver
    // would do while running.
    QVERIFY(b.engine.StartRun());
    b.fake->params[MX_PARAM_COUNTER] = 960;  // two beats of lead-in counted
    b.engine.handle_notification(MX_NOTIFY_COUNTER, 0, 0);
    // 960 / 480 = 2 beats are over, so the third is showing. The text is padded to ten characters,
    // the length of a normal position, so no old digits remain behind it.
    QCOMPARE(b.bar.counter_text(), std::string("3         "));
  }

  void only_changed_characters_are_repainted() {
    Bar b;
    // Finishes the first full paint, which would otherwise be counted with the single character of
    // the click.
    QCoreApplication::processEvents();
    const int before = b.bar.painted_characters();
    b.click(engine::StepArea::Tick);  // 1:01:000 -> 1:01:001
    QCOMPARE(b.bar.painted_characters() - before, 1);
    const int again = b.bar.painted_characters();
    b.click(engine::StepArea::Bar);  // 1:01:001 -> 2:01:001, and the SMPTE seconds
    const int painted = b.bar.painted_characters() - again;
    // A range, because the bar digit changes along with whichever SMPTE digits the new time
    // touches: a bar of four beats at tempo 120 lasts two seconds.
    QVERIFY2(painted >= 1 && painted <= 3, qPrintable(QString::number(painted)));
  }

  void every_screen_class_lays_out_inside_the_bar() {
    // Class 5 appears with several widths, since a layout that fits at 10 may outgrow the bar at
    // 32.
    for (const auto& [cls, cw] :
         std::vector<std::pair<int, int>>{
             {1, 8}, {2, 8}, {3, 9}, {4, 9}, {5, 10}, {5, 16}, {5, 24}, {5, 32}}) {
      Bar b(cls, cw);
      const TransportLayout& l = b.bar.layout();
      QCOMPARE(b.bar.minimumHeight(), l.bar_height());
      TransBtnClass* stop = b.bar.button(engine::BUTTON_STOP);
      QVERIFY(stop->geometry().bottom() < l.bar_height());
      // The Stop button must end before the SMPTE field begins, or the two would overlap.
      QVERIFY(stop->geometry().right() < l.smpte_x());
      QVERIFY(l.sync_y() + l.lh <= l.bar_height());
      // The counter's digits hang from the top of their field: a wide screen's cw must not
      // make them taller than the bar.
      QVERIFY(QFontMetrics(b.bar.counter_font()).ascent() <= l.bar_height() - 6);
    }
  }
};

}  // namespace morvane::views::testing

using morvane::views::testing::TransportBarTest;
MORVANE_QT_TEST(TransportBarTest)
#include "transport_bar_test.moc"
