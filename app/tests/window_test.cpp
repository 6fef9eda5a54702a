// The window driven like a user drives it: typing into the real edits, clicking
// the real buttons and tabs, pressing Enter and Tab, and reading the real
// fields. The boxes the window would open are recorded instead of shown, so no
// test can wait on a modal box.
#include <memory>

#include <QAbstractButton>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include "app/program_start.h"
#include "app/test65.h"
#include "platform/convert.h"
#include "platform/message_box.h"

using Kind = TForm1::MessageKind;
// Lets addColumn and QFETCH carry MessageKind values in the data tables.
Q_DECLARE_METATYPE(TForm1::MessageKind)

namespace {

constexpr int kDesignationPage = 0;  // "Godło->XY"
constexpr int kPointPage = 1;        // "XY->Godło"

// One box the window asked to show, as kept by the recording presenter installed in init.
struct Box {
  Kind kind;
  QString text;
};

// What the starting designation 343.441.254.2 decodes to (worked example of the
// 1965 zone 3 grid: the 1:500 sheet 250 m by 400 m).
const QStringList kStartingBounds = {"5965250", "5965500", "3511600", "3512000"};
// Same order as kStartingBounds: Results() reads the fields in this order, so the two lists
// compare directly.
const QStringList kResultNames = {"Xmin", "Xmax", "Ymin", "Ymax"};

}  // namespace

// QtTest runs each test slot once per row of its _data slot, with init() before and cleanup()
// after each run, so every row gets a fresh window.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before all tests; init then sets the separator to '.' for each test.
  void initTestCase() { PrepareApplication(); }
  void init();
  void cleanup();

  void startingTexts_data();
  void startingTexts();
  void startingState();
  void placesAndSizes_data();
  void placesAndSizes();
  void pagesInsideNotebook();
  void fixedSize();
  void tabOrder_data();
  void tabOrder();
  void focusAtStart();
  void focusOnPageShown_data();
  void focusOnPageShown();
  void focusStaysOnTabsMovedWithArrows();
  void buttonFocusVisible_data();
  void buttonFocusVisible();
  void designationSelectableWithMouse();
  void designationSelectableWithKeyboard();
  void designationCopyMenu();

  void boundsOfStartingDesignation();
  void designationFromPoint_data();
  void designationFromPoint();
  void designationFailures_data();
  void designationFailures();
  void pointFailures_data();
  void pointFailures();
  void failureLeavesOtherPage_data();
  void failureLeavesOtherPage();
  void usableAfterError();
  void enterRunsPageOnDisplay_data();
  void enterRunsPageOnDisplay();

  void detectSheetSystem_data();
  void detectSheetSystem();
  void decimalSeparator_data();
  void decimalSeparator();
  void separatorOfSystemLocale();
  void libraryMessages();
  void boxesAsShown_data();
  void boxesAsShown();

 private:
  // Looks controls up by objectName anywhere under the window, page children included. A missing
  // name stops the whole run with qFatal.
  template <class T>
  T* Find(const char* name) const {
    T* control = window_->findChild<T*>(name);
    if (control == nullptr) qFatal("the window has no control named %s", name);
    return control;
  }
  QTabWidget* Notebook() const { return Find<QTabWidget>("TabbedNotebook1"); }
  void ShowPage(int index);
  void SelectSystem(int index);
  void Type(const char* edit, const QString& text);
  void Click(const char* button);
  QStringList Results() const;
  QString Godlo() const { return Find<QLabel>("GodloLB")->text(); }
  void Activate();
  // Runs a command with the window's starting inputs, so that its page holds results.
  void RunStartingDesignation();
  void RunStartingPoint();

  // Owned here so cleanup can destroy it and check what its destructor resets.
  std::unique_ptr<TForm1> window_;
  TForm1::MessagePresenter default_presenter_;  // the one that opens real boxes
  // Texts recorded by the presenter set in init, in the order the window asked for them.
  QList<Box> boxes_;
  // The separator in force before the test, restored in cleanup so a test that changes it does not
  // carry it into the next.
  char separator_ = '.';
};

void WindowTest::init() {
  // Each test reads numbers with '.' whatever the system locale, so inputs such as "5965251.4"
  // give the same results everywhere.
  separator_ = platform::DecimalSeparator();
  platform::SetDecimalSeparator('.');
  window_ = std::make_unique<TForm1>();
  // The one live TForm1 becomes Form1, through which DetectSheetSystem reads the radio group.
  QCOMPARE(Form1, window_.get());
  boxes_.clear();
  // The recorder returns at once, so a failing command never waits on a modal box; the real
  // presenter is kept for boxesAsShown.
  default_presenter_ = window_->SetMessagePresenter([this](Kind kind, const QString& text) {
    boxes_.append({kind, text});
  });
  window_->show();
  // Mouse clicks and grabs need the window mapped on screen.
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void WindowTest::cleanup() {
  window_.reset();
  // The destructor must clear Form1, which it does only for the window that is Form1.
  QCOMPARE(Form1, nullptr);
  platform::SetDecimalSeparator(separator_);
}

void WindowTest::ShowPage(int index) {
  QTabBar* tabs = Notebook()->tabBar();
  // Clicks the tab's centre as a user would; the compare below catches a click that missed the
  // tab.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
  QCOMPARE(Notebook()->currentIndex(), index);
}

void WindowTest::SelectSystem(int index) {
  // Index 0 clicks "Uklad65"; any other index clicks "Uklad2000".
  QTest::mouseClick(Find<QRadioButton>(index == 0 ? "Uklad65" : "Uklad2000"), Qt::LeftButton);
  QCOMPARE(window_->SelectedSystemIndex(), index);
}

void WindowTest::Type(const char* edit, const QString& text) {
  QLineEdit* field = Find<QLineEdit>(edit);
  // Cleared first, so the typed text replaces the starting value.
  field->clear();
  for (const QChar c : text) {
    // keyClicks() knows Latin-1 only; letters such as "ł" go in as their text.
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  // Catches any character the edit refused, so a failure points at the input and not at the
  // command.
  QCOMPARE(field->text(), text);
}

void WindowTest::Click(const char* button) {
  // Takes any QAbstractButton, looked up by objectName.
  QTest::mouseClick(Find<QAbstractButton>(button), Qt::LeftButton);
}

QStringList WindowTest::Results() const {
  QStringList texts;
  for (const QString& name : kResultNames) texts << Find<QLineEdit>(qPrintable(name))->text();
  return texts;
}

// Leaves the four results holding kStartingBounds, so later steps can check that a failure keeps
// them.
void WindowTest::RunStartingDesignation() {
  ShowPage(kDesignationPage);
  Click("Oblicz");
  QCOMPARE(Results(), kStartingBounds);
}

void WindowTest::RunStartingPoint() {
  ShowPage(kPointPage);
  // Leaves the label holding a known designation, so later steps can check that a failure keeps
  // it.
  Click("Button1");
  QCOMPARE(Godlo(), "Godło = 343.441.254.2");
}

// ---------------------------------------------------------------- the window at start

void WindowTest::startingTexts_data() {
  // Each row names a control by objectName and gives its text at start.
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("text");
  QTest::newRow("Label1") << "Label1"
                          << "godło:";
  QTest::newRow("Edit1") << "Edit1"
                         << "343.441.254.2";
  QTest::newRow("Oblicz") << "Oblicz"
                          << "Oblicz";
  QTest::newRow("Xminlb") << "Xminlb"
                          << "xmin";
  QTest::newRow("Yminlb") << "Yminlb"
                          << "ymin";
  QTest::newRow("XMaxlb") << "XMaxlb"
                          << "xmax";
  QTest::newRow("Ymaxlb") << "Ymaxlb"
                          << "ymax";
  // The four result fields start empty.
  for (const QString& result : kResultNames) QTest::newRow(qPrintable(result)) << result << "";
  QTest::newRow("Label2") << "Label2"
                          << "X:";
  QTest::newRow("XEdit") << "XEdit"
                         << "5965251";
  QTest::newRow("Label3") << "Label3"
                          << "Y:";
  QTest::newRow("YEdit") << "YEdit"
                         << "3511601";
  QTest::newRow("Label4") << "Label4"
                          << "Skala:";
  QTest::newRow("EditSkala") << "EditSkala"
                             << "500";
  QTest::newRow("Button1") << "Button1"
                           << "Oblicz";
  QTest::newRow("GodloLB") << "GodloLB"
                           << "Godło:";
  QTest::newRow("Uklad item 0") << "Uklad65"
                                << "Układ 65";
  QTest::newRow("Uklad item 1") << "Uklad2000"
                                << "Układ 2000";
}

// Picks the text accessor by the control's class: QLineEdit, then QLabel, then button.
void WindowTest::startingTexts() {
  QFETCH(QString, name);
  QFETCH(QString, text);
  QWidget* control = Find<QWidget>(qPrintable(name));
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    QCOMPARE(edit->text(), text);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    QCOMPARE(label->text(), text);
  } else {
    // The only other kind named in the rows is a button.
    QCOMPARE(qobject_cast<QAbstractButton*>(control)->text(), text);
  }
}

void WindowTest::startingState() {
  QCOMPARE(window_->windowTitle(), "Współrzędne arkusza mapy");
  // pos() of a top-level window is its frame's position, the one move() set.
  QCOMPARE(window_->pos(), QPoint(333, 239));
  // Index 0 is "Układ 65", set by the constructor.
  QCOMPARE(window_->SelectedSystemIndex(), 0);
  QVERIFY(Find<QRadioButton>("Uklad65")->isChecked());
  QCOMPARE(Notebook()->count(), 2);
  QCOMPARE(Notebook()->tabText(0), "Godło->XY");
  QCOMPARE(Notebook()->tabText(1), "XY->Godło");
  QCOMPARE(Notebook()->currentIndex(), kDesignationPage);
  // Result fields are read-only and frameless; the four input fields below stay editable.
  for (const QString& name : kResultNames) {
    const QLineEdit* result = Find<QLineEdit>(qPrintable(name));
    QVERIFY2(result->isReadOnly() && !result->hasFrame(), qPrintable(name));
  }
  for (const char* edit : {"Edit1", "XEdit", "YEdit", "EditSkala"}) {
    QVERIFY2(!Find<QLineEdit>(edit)->isReadOnly(), edit);
  }
}

void WindowTest::placesAndSizes_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("place");
  // Bands of the client area, in window coordinates.
  QTest::newRow("Uklad") << "Uklad" << QRect(0, 0, 352, 44);
  // 199 = 267 - 44 - 24: the notebook takes what the two fixed bands leave.
  QTest::newRow("TabbedNotebook1") << "TabbedNotebook1" << QRect(0, 44, 352, 199);
  // 243 = 44 + 199, the notebook's bottom edge.
  QTest::newRow("Panel1") << "Panel1" << QRect(0, 243, 352, 24);
  // Controls of the pages, in page coordinates.
  QTest::newRow("Label1") << "Label1" << QRect(5, 22, 43, 16);
  QTest::newRow("Edit1") << "Edit1" << QRect(74, 19, 216, 24);
  QTest::newRow("Oblicz") << "Oblicz" << QRect(128, 50, 89, 31);
  QTest::newRow("Xminlb") << "Xminlb" << QRect(8, 92, 32, 16);
  QTest::newRow("Xmin") << "Xmin" << QRect(46, 88, 109, 24);
  QTest::newRow("Yminlb") << "Yminlb" << QRect(8, 119, 32, 16);
  QTest::newRow("Ymin") << "Ymin" << QRect(46, 116, 109, 24);
  QTest::newRow("XMaxlb") << "XMaxlb" << QRect(177, 93, 36, 16);
  QTest::newRow("Xmax") << "Xmax" << QRect(222, 88, 109, 24);
  QTest::newRow("Ymaxlb") << "Ymaxlb" << QRect(178, 118, 36, 16);
  QTest::newRow("Ymax") << "Ymax" << QRect(222, 117, 109, 24);
  QTest::newRow("Label2") << "Label2" << QRect(13, 22, 13, 16);
  QTest::newRow("XEdit") << "XEdit" << QRect(38, 19, 107, 24);
  QTest::newRow("Label3") << "Label3" << QRect(165, 22, 14, 16);
  QTest::newRow("YEdit") << "YEdit" << QRect(190, 19, 107, 24);
  QTest::newRow("Label4") << "Label4" << QRect(141, 54, 40, 16);
  QTest::newRow("EditSkala") << "EditSkala" << QRect(190, 51, 107, 24);
  QTest::newRow("Button1") << "Button1" << QRect(120, 92, 89, 31);
  // For labels only the left, top and height are exact; the width is a lower bound.
  QTest::newRow("GodloLB") << "GodloLB" << QRect(96, 146, 45, 16);
}

// Labels widen to fit their captions; everything else has exactly its size.
void WindowTest::placesAndSizes() {
  QFETCH(QString, name);
  QFETCH(QRect, place);
  // The window's size is checked on every row as well.
  QCOMPARE(window_->size(), QSize(352, 267));
  const QWidget* control = Find<QWidget>(qPrintable(name));
  // pos() is relative to the parent: the window for the bands, the page for page controls.
  QCOMPARE(control->pos(), place.topLeft());
  QCOMPARE(control->height(), place.height());
  // Labels are set at least as wide as their sizeHint, so only lower bounds hold for them.
  if (qobject_cast<const QLabel*>(control) != nullptr) {
    QVERIFY(control->width() >= place.width());
    QVERIFY(control->width() >= control->sizeHint().width());
  } else {
    QCOMPARE(control->width(), place.width());
  }
}

// Each page's area starts 4 pixels in from the notebook's left and 27 from its top.
void WindowTest::pagesInsideNotebook() {
  for (int page : {kDesignationPage, kPointPage}) {
    ShowPage(page);
    const QWidget* area = Notebook()->widget(page);
    // The page rectangle NotebookStyle gives for SE_TabWidgetTabContents.
    QCOMPARE(area->mapTo(Notebook(), QPoint(0, 0)), QPoint(4, 27));
    // 344 by 168: 352 less 4 on each side, and 199 less 27 above and 4 below.
    QCOMPARE(area->size(), QSize(352 - 8, 199 - 27 - 4));
  }
}

// The controls sit at fixed places, so the window has one size: it can be
// neither shrunk over them nor enlarged into empty space.
void WindowTest::fixedSize() {
  // setFixedSize makes the minimum and maximum equal.
  QCOMPARE(window_->minimumSize(), QSize(352, 267));
  QCOMPARE(window_->maximumSize(), QSize(352, 267));
  // One size larger and one smaller: neither changes the window, its bands or a page control.
  for (const QSize asked : {QSize(500, 400), QSize(200, 150)}) {
    window_->resize(asked);
    QCOMPARE(window_->size(), QSize(352, 267));
    QCOMPARE(Find<QWidget>("Uklad")->geometry(), QRect(0, 0, 352, 44));
    QCOMPARE(Notebook()->geometry(), QRect(0, 44, 352, 199));
    QCOMPARE(Find<QWidget>("Panel1")->geometry(), QRect(0, 243, 352, 24));
    QCOMPARE(Find<QWidget>("Edit1")->geometry(), QRect(74, 19, 216, 24));
  }
}

void WindowTest::tabOrder_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<QStringList>("order");
  // Within each page its own tab order; then the radio group and the notebook's tabs.
  QTest::newRow("Godło->XY") << kDesignationPage
                             << QStringList{"Edit1", "Oblicz", "Xmin",    "Ymin",
                                            "Xmax",  "Ymax",   "Uklad65", "qt_tabwidget_tabbar",
                                            "Edit1"};
  // The chain set in the constructor puts Button1 before XEdit, so on this page the walk starts at
  // Button1 and wraps back to it.
  QTest::newRow("XY->Godło")
      << kPointPage
      << QStringList{
             "Button1", "XEdit", "YEdit", "EditSkala", "GodloLB", "Uklad65", "qt_tabwidget_tabbar",
             "Button1"};
}

// The notebook takes focus on its tab bar, which Qt names "qt_tabwidget_tabbar".
void WindowTest::tabOrder() {
  QFETCH(int, page);
  QFETCH(QStringList, order);
  // Focus moves by Tab only in an active window.
  Activate();
  ShowPage(page);
  // Starts at the first name; each Tab then goes to whatever widget holds the focus, as a keyboard
  // would.
  Find<QWidget>(qPrintable(order.first()))->setFocus(Qt::TabFocusReason);
  QStringList visited{QApplication::focusWidget()->objectName()};
  for (qsizetype i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  // The whole walk is compared, so a failure prints every stop, wrap included.
  QCOMPARE(visited, order);
}

void WindowTest::Activate() {
  // A failed wait marks the test failed; QVERIFY returns only from this helper, so the caller goes
  // on.
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

// What the user types first goes into the designation, replacing it.
void WindowTest::focusAtStart() {
  Activate();
  QCOMPARE(QApplication::focusWidget(), Find<QWidget>("Edit1"));
  QTest::keyClicks(nullptr, "543.1");  // to the widget with the keyboard focus
  // The text is replaced rather than appended to because the constructor's FocusField selected it.
  QCOMPARE(Find<QLineEdit>("Edit1")->text(), "543.1");
}

void WindowTest::focusOnPageShown_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<bool>("by_mouse");
  QTest::addColumn<QString>("field");
  QTest::newRow("XY->Godło, tab clicked") << kPointPage << true << "XEdit";
  QTest::newRow("XY->Godło, Ctrl+Tab") << kPointPage << false << "XEdit";
  QTest::newRow("Godło->XY, tab clicked") << kDesignationPage << true << "Edit1";
  QTest::newRow("Godło->XY, Ctrl+Tab") << kDesignationPage << false << "Edit1";
}

// A page shown puts the focus in its first field, with the text selected.
void WindowTest::focusOnPageShown() {
  QFETCH(int, page);
  QFETCH(bool, by_mouse);
  QFETCH(QString, field);
  Activate();
  // The other page is shown first, so the page under test is really changed to.
  const int other = page == kPointPage ? kDesignationPage : kPointPage;
  Notebook()->setCurrentIndex(other);
  // YEdit or Xmax: neither is the field the switch should focus.
  Find<QWidget>(other == kPointPage ? "YEdit" : "Xmax")->setFocus();  // somewhere else first
  if (by_mouse) {
    ShowPage(page);
  } else {
    // Ctrl+Tab moves QTabWidget to the next page; with two pages it wraps, so the one key reaches
    // either.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(Notebook()->currentIndex(), page);
  }
  QCOMPARE(QApplication::focusWidget(), Find<QWidget>(qPrintable(field)));
  // "75" replaces the whole text only if the field's text was selected.
  QTest::keyClicks(nullptr, "75");
  QCOMPARE(Find<QLineEdit>(qPrintable(field))->text(), "75");
}

// Someone on the tabs who moves along them with the arrow keys stays there.
void WindowTest::focusStaysOnTabsMovedWithArrows() {
  Activate();
  QTabBar* tabs = Notebook()->tabBar();
  tabs->setFocus(Qt::TabFocusReason);
  // The window's currentChanged handler sees the tab bar focused and leaves the focus there.
  QTest::keyClick(tabs, Qt::Key_Right);
  QCOMPARE(Notebook()->currentIndex(), kPointPage);
  QCOMPARE(QApplication::focusWidget(), tabs);
  QTest::keyClick(tabs, Qt::Key_Left);
  QCOMPARE(Notebook()->currentIndex(), kDesignationPage);
  QCOMPARE(QApplication::focusWidget(), tabs);
}

void WindowTest::buttonFocusVisible_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("button");
  // before is the control one Tab ahead of the button: Edit1 before Oblicz, and on the second page
  // the tab bar before Button1, as the chain wraps.
  QTest::newRow("Oblicz, from Edit1") << kDesignationPage << "Edit1"
                                      << "Oblicz";
  QTest::newRow("Button1, from the tabs") << kPointPage << "qt_tabwidget_tabbar"
                                          << "Button1";
}

// Tab onto a button marks it; Tab off it takes the mark away. Both buttons
// are default buttons, whose own highlight is there with or without focus.
void WindowTest::buttonFocusVisible() {
  QFETCH(int, page);
  QFETCH(QString, before);
  QFETCH(QString, button);
  Activate();
  ShowPage(page);
  QWidget* target = Find<QWidget>(qPrintable(button));
  Find<QWidget>(qPrintable(before))->setFocus(Qt::TabFocusReason);
  // The reference picture, taken while the button is unfocused.
  const QImage without_focus = target->grab().toImage();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), target);
  const QImage with_focus = target->grab().toImage();
  // Any pixel difference counts; the test does not look for where the mark is.
  QVERIFY(with_focus != without_focus);
  QTest::keyClick(target, Qt::Key_Tab);
  QVERIFY(!target->hasFocus());
  // Exact equality: leaving the button must restore every pixel.
  QCOMPARE(target->grab().toImage(), without_focus);
}

// A drag across the designation's result selects it; the text stays as shown.
void WindowTest::designationSelectableWithMouse() {
  // Gives the label its result text, wider than the start caption.
  RunStartingPoint();
  QLabel* label = Find<QLabel>("GodloLB");
  // One pixel in from each side at mid-height, so the drag covers the whole text.
  const QPoint start(1, label->height() / 2);
  const QPoint end(label->width() - 1, label->height() / 2);
  QTest::mousePress(label, Qt::LeftButton, {}, start);
  QTest::mouseMove(label, end);
  QTest::mouseRelease(label, Qt::LeftButton, {}, end);
  QCOMPARE(label->selectedText(), "Godło = 343.441.254.2");
  // Selecting must not change the text.
  QCOMPARE(label->text(), "Godło = 343.441.254.2");
}

// Tab reaches the result after the scale; select all and copy as anywhere.
void WindowTest::designationSelectableWithKeyboard() {
  Activate();
  RunStartingPoint();
  // Cleared first, so the compare below proves this copy put the text there.
  QGuiApplication::clipboard()->clear();
  // From the scale field, Tab must reach the label, which takes strong focus and keyboard
  // selection.
  Find<QWidget>("EditSkala")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QLabel* label = Find<QLabel>("GodloLB");
  QCOMPARE(QApplication::focusWidget(), label);
  QTest::keySequence(label, QKeySequence::SelectAll);
  QCOMPARE(label->selectedText(), "Godło = 343.441.254.2");
  QTest::keySequence(label, QKeySequence::Copy);
  QCOMPARE(QGuiApplication::clipboard()->text(), "Godło = 343.441.254.2");
  QCOMPARE(label->text(), "Godło = 343.441.254.2");
}

// The right button opens the usual menu: Copy, which copies the selection,
// and Select All.
void WindowTest::designationCopyMenu() {
  Activate();
  RunStartingPoint();
  QGuiApplication::clipboard()->clear();
  QLabel* label = Find<QLabel>("GodloLB");
  // "Godło = " is 8 characters and the designation 13, so start 8, length 13 selects the
  // designation alone.
  label->setSelection(8, 13);  // the designation alone
  QStringList items;
  bool copied = false;
  // popup() returns at once, so the menu is inspected from a timer that polls every 10 ms until a
  // popup is active.
  QTimer chooser;
  connect(&chooser, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    chooser.stop();
    for (QAction* action : menu->actions()) {
      // Separators are skipped, so the list holds the two actions only.
      if (action->isSeparator()) continue;
      items << action->text();
      // '&' is removed so the mnemonic does not hide the word; Copy is triggered only when
      // enabled, which needs a selection.
      if (action->text().remove('&').startsWith("Copy") && action->isEnabled()) {
        action->trigger();
        copied = true;
      }
    }
    // Closing the menu ends the popup; with WA_DeleteOnClose it is then deleted.
    menu->close();
  });
  chooser.start(10);
  const QPoint at = label->rect().center();
  // With the label's CustomContextMenu policy, this event emits customContextMenuRequested, which
  // opens the window's copy menu.
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, label->mapToGlobal(at));
  QApplication::sendEvent(label, &event);  // the menu pops up and returns at once
  // Spins the event loop until the timer has done its work or the wait times out; on failure the
  // items seen so far are printed.
  QTRY_VERIFY2(copied, qPrintable(items.join(", ")));
  // Compared through the same translate() calls the window uses, so any installed translation
  // gives the same words.
  QCOMPARE(items, QStringList({QCoreApplication::translate("QWidgetTextControl", "&Copy"),
                               QCoreApplication::translate("QWidgetTextControl", "Select All")}));
  // Only the selected part is copied, not the whole label.
  QCOMPARE(QGuiApplication::clipboard()->text(), "343.441.254.2");
  QCOMPARE(label->text(), "Godło = 343.441.254.2");
}

// ---------------------------------------------------------------- the two commands

void WindowTest::boundsOfStartingDesignation() {
  RunStartingDesignation();
  // The starting designation decodes without any box.
  QVERIFY(boxes_.isEmpty());
}

void WindowTest::designationFromPoint_data() {
  QTest::addColumn<int>("system");
  QTest::addColumn<QString>("x");
  QTest::addColumn<QString>("y");
  QTest::addColumn<QString>("scale");
  QTest::addColumn<QString>("godlo");
  // Worked examples of the 1965 zone 3 grid around the starting point.
  QTest::newRow("starting point 1:500") << 0 << "5965251"
                                        << "3511601"
                                        << "500"
                                        << "Godło = 343.441.254.2";
  QTest::newRow("1:5000") << 0 << "5965251"
                          << "3511601"
                          << "5000"
                          << "Godło = 343.441.4";
  QTest::newRow("1:100000") << 0 << "5965251"
                            << "3511601"
                            << "100000"
                            << "Godło = 343";
  // Scale 0 gives the same designation as 1:500 for this point.
  QTest::newRow("scale 0 gives the full designation") << 0 << "5965251"
                                                      << "3511601"
                                                      << "0"
                                                      << "Godło = 343.441.254.2";
  // The scale goes through platform::StrToInt, which reads "$1F4" as hexadecimal: 1·256 + 15·16 +
  // 4 = 500.
  QTest::newRow("scale typed in hexadecimal, $1F4 = 500") << 0 << "5965251"
                                                          << "3511601"
                                                          << "$1F4"
                                                          << "Godło = 343.441.254.2";
  // Zone 1 accepts this point but its grid does not hold it, so zone 2's designation is given.
  QTest::newRow("Warsaw in zone 2, beyond zone 1's grid") << 0 << "5720409.362"
                                                          << "4571235.870"
                                                          << "10000"
                                                          << "Godło = 263.344";
  // Not errors: the label shows "Godło = " alone.
  QTest::newRow("no 1965 zone takes (0, 0)") << 0 << "0"
                                             << "0"
                                             << "500"
                                             << "Godło = ";
  // With "Układ 2000" selected the system is 7 whatever the point; this Y gives no designation,
  // yet no box is shown.
  QTest::newRow("2000 system: Y outside its zones") << 1 << "5965251"
                                                    << "3511601"
                                                    << "500"
                                                    << "Godło = ";
}

void WindowTest::designationFromPoint() {
  QFETCH(int, system);
  QFETCH(QString, x);
  QFETCH(QString, y);
  QFETCH(QString, scale);
  QFETCH(QString, godlo);
  // The system is chosen before the page is shown; DetectSheetSystem reads it when Button1 is
  // clicked.
  SelectSystem(system);
  ShowPage(kPointPage);
  Type("XEdit", x);
  Type("YEdit", y);
  Type("EditSkala", scale);
  Click("Button1");
  QCOMPARE(Godlo(), godlo);
  // An empty designation is a result, not an error: no box.
  QVERIFY(boxes_.isEmpty());
  // The label widens to show the whole designation.
  const QLabel* label = Find<QLabel>("GodloLB");
  // The constructor's width could cut off a long designation; Button1Click widens the label to its
  // sizeHint.
  QVERIFY(label->width() >= label->sizeHint().width());
}

void WindowTest::designationFailures_data() {
  QTest::addColumn<int>("system");
  QTest::addColumn<QString>("designation");
  QTest::addColumn<Kind>("kind");
  QTest::addColumn<QString>("text");
  // The wording platform::StrToInt throws for a text it cannot read; %1 is that text.
  const QString bad_integer = "'%1' is not a valid integer value.";
  // The first character chooses the scheme; 0, 6, 8 and 9 have no decoding.
  QTest::newRow("643: zone 6") << 0 << "643" << Kind::Message << "Złe godło";
  QTest::newRow("043: zone 0") << 0 << "043" << Kind::Message << "Złe godło";
  // With "Układ 2000" selected, ObliczClick replaces the first digit's system with 7, which does
  // not decode this designation.
  QTest::newRow("2000 system has no zone 3")
      << 1 << "343.441.254.2" << Kind::Message << "Złe godło";
  // Raised by the window's own conversion of the first character.
  QTest::newRow("empty") << 0 << "" << Kind::Error << bad_integer.arg("");
  QTest::newRow("a letter first") << 0 << "a43" << Kind::Error << bad_integer.arg("a");
  // FirstCharacter takes a whole character, so the message quotes "ł" entire.
  QTest::newRow("a Polish letter first") << 0 << "ł43" << Kind::Error << bad_integer.arg("ł");
  QTest::newRow("a blank first") << 0 << " 343" << Kind::Error << bad_integer.arg(" ");
  QTest::newRow("a point first") << 0 << ".343" << Kind::Error << bad_integer.arg(".");
  // The first character is converted before the 2000 override, so choosing that system does not
  // avoid the error.
  QTest::newRow("empty, 2000 system") << 1 << "" << Kind::Error << bad_integer.arg("");
  // Raised inside the 1965 decoding where a digit is required.
  QTest::newRow("343. ends where a digit is due")
      << 0 << "343." << Kind::Error << bad_integer.arg("");
  QTest::newRow("3.4 has a point where a digit is due")
      << 0 << "3.4" << Kind::Error << bad_integer.arg(".");
}

// A failed decoding or a conversion error shows one box and changes no result.
void WindowTest::designationFailures() {
  QFETCH(int, system);
  QFETCH(QString, designation);
  QFETCH(Kind, kind);
  QFETCH(QString, text);
  // Gives the results known bounds, which a failure must leave as they are.
  RunStartingDesignation();
  SelectSystem(system);
  Type("Edit1", designation);
  Click("Oblicz");
  // Exactly one box: the command stops at the first problem.
  QCOMPARE(boxes_.size(), 1);
  QCOMPARE(boxes_[0].kind, kind);
  QCOMPARE(boxes_[0].text, text);
  QCOMPARE(Results(), kStartingBounds);
}

void WindowTest::pointFailures_data() {
  QTest::addColumn<QString>("x");
  QTest::addColumn<QString>("y");
  QTest::addColumn<QString>("scale");
  QTest::addColumn<QString>("text");
  // The wording platform::StrToFloat throws; the whole field is quoted as %1.
  const QString bad_float = "'%1' is not a valid floating point value.";
  const QString bad_integer = "'%1' is not a valid integer value.";
  QTest::newRow("empty X") << ""
                           << "3511601"
                           << "500" << bad_float.arg("");
  // The whole field is quoted, Polish letter included.
  QTest::newRow("X with a Polish letter") << "5965251ł"
                                          << "3511601"
                                          << "500" << bad_float.arg("5965251ł");
  QTest::newRow("X with a letter") << "5965251a"
                                   << "3511601"
                                   << "500" << bad_float.arg("5965251a");
  QTest::newRow("empty Y") << "5965251"
                           << ""
                           << "500" << bad_float.arg("");
  QTest::newRow("empty scale") << "5965251"
                               << "3511601"
                               << "" << bad_integer.arg("");
  // A trailing blank is not trimmed before conversion.
  QTest::newRow("scale with a trailing blank") << "5965251"
                                               << "3511601"
                                               << "500 " << bad_integer.arg("500 ");
  // The scale is read as an integer, so "500.0" is refused although its value is whole.
  QTest::newRow("scale with a decimal point") << "5965251"
                                              << "3511601"
                                              << "500.0" << bad_integer.arg("500.0");
  // Conversions run X, Y, scale: the first that fails is the one reported.
  QTest::newRow("X and scale bad: X reported") << "x"
                                               << "3511601"
                                               << "?" << bad_float.arg("x");
  // Y is converted before the scale, so it is reported although "?" fails too.
  QTest::newRow("Y and scale bad: Y reported") << "5965251"
                                               << "y"
                                               << "?" << bad_float.arg("y");
}

void WindowTest::pointFailures() {
  QFETCH(QString, x);
  QFETCH(QString, y);
  QFETCH(QString, scale);
  QFETCH(QString, text);
  // Gives the label a known designation, which a failure must keep.
  RunStartingPoint();
  Type("XEdit", x);
  Type("YEdit", y);
  Type("EditSkala", scale);
  Click("Button1");
  QCOMPARE(boxes_.size(), 1);
  // Every row fails a conversion, which RunCommand shows as an error box.
  QCOMPARE(boxes_[0].kind, Kind::Error);
  QCOMPARE(boxes_[0].text, text);
  QCOMPARE(Godlo(), "Godło = 343.441.254.2");
}

void WindowTest::failureLeavesOtherPage_data() {
  QTest::addColumn<int>("failing_page");
  QTest::addColumn<QString>("edit");
  QTest::addColumn<QString>("input");
  // Covers both kinds of failure on the first page: a decoding that fails, shown as a plain
  // message, and a conversion error.
  QTest::newRow("Złe godło on Godło->XY") << kDesignationPage << "Edit1"
                                          << "643";
  QTest::newRow("error box on Godło->XY") << kDesignationPage << "Edit1"
                                          << "";
  QTest::newRow("error box on XY->Godło") << kPointPage << "EditSkala"
                                          << "";
}

void WindowTest::failureLeavesOtherPage() {
  QFETCH(int, failing_page);
  QFETCH(QString, edit);
  QFETCH(QString, input);
  // Both pages hold results before the failing command, so a change to either would show.
  RunStartingDesignation();
  RunStartingPoint();
  ShowPage(failing_page);
  Type(qPrintable(edit), input);
  Click(failing_page == kDesignationPage ? "Oblicz" : "Button1");
  QCOMPARE(boxes_.size(), 1);
  QCOMPARE(Results(), kStartingBounds);
  QCOMPARE(Godlo(), "Godło = 343.441.254.2");
}

// An error box stops one command; the next one runs as usual.
void WindowTest::usableAfterError() {
  ShowPage(kPointPage);
  Type("XEdit", "");
  Click("Button1");
  QCOMPARE(boxes_.size(), 1);
  // The label keeps its start caption: the command stopped before setText.
  QCOMPARE(Godlo(), "Godło:");
  // Only X and the scale change; YEdit keeps its start value 3511601.
  Type("XEdit", "5965251");
  Type("EditSkala", "5000");
  Click("Button1");
  // Still one box: the second run added none.
  QCOMPARE(boxes_.size(), 1);
  QCOMPARE(Godlo(), "Godło = 343.441.4");
}

void WindowTest::enterRunsPageOnDisplay_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<QString>("focus");
  QTest::newRow("Godło->XY, in Edit1") << kDesignationPage << "Edit1";
  // Ymax is read-only, yet Enter still runs the page's command.
  QTest::newRow("Godło->XY, in a result") << kDesignationPage << "Ymax";
  QTest::newRow("Godło->XY, on the button") << kDesignationPage << "Oblicz";
  // Focus on the radio group, outside the notebook, still runs the page on display.
  QTest::newRow("Godło->XY, on the radio group") << kDesignationPage << "Uklad65";
  QTest::newRow("XY->Godło, in XEdit") << kPointPage << "XEdit";
  QTest::newRow("XY->Godło, in EditSkala") << kPointPage << "EditSkala";
  QTest::newRow("XY->Godło, on the button") << kPointPage << "Button1";
  QTest::newRow("XY->Godło, on the result") << kPointPage << "GodloLB";
  QTest::newRow("XY->Godło, on the radio group") << kPointPage << "Uklad65";
}

// Enter runs the command of the page on display, and only that one.
void WindowTest::enterRunsPageOnDisplay() {
  QFETCH(int, page);
  QFETCH(QString, focus);
  ShowPage(page);
  // Sent to the control that would hold the focus; only the page on display may produce results.
  QTest::keyClick(Find<QWidget>(qPrintable(focus)), Qt::Key_Return);
  // No box: the starting inputs are valid on both pages.
  QVERIFY(boxes_.isEmpty());
  // The other page's outputs stay as at start: empty results or the bare caption.
  if (page == kDesignationPage) {
    QCOMPARE(Results(), kStartingBounds);
    QCOMPARE(Godlo(), "Godło:");
  } else {
    QCOMPARE(Godlo(), "Godło = 343.441.254.2");
    // Four empty texts, one per result field.
    QCOMPARE(Results(), QStringList(4, ""));
  }
}

// ---------------------------------------------------------------- beside the commands

void WindowTest::detectSheetSystem_data() {
  QTest::addColumn<int>("system");
  QTest::addColumn<double>("x");
  QTest::addColumn<double>("y");
  QTest::addColumn<int>("code");
  // Zone centres and the bounds of zone 5's band (|Y - 237 km| <= 160.03 km).
  QTest::newRow("starting point: zone 3") << 0 << 5965251.0 << 3511601.0 << 3;
  QTest::newRow("zone 1 centre") << 0 << 5467000.0 << 4637000.0 << 1;
  QTest::newRow("zone 2 centre") << 0 << 5806000.0 << 4603000.0 << 2;
  QTest::newRow("zone 3 centre") << 0 << 5999000.0 << 3501000.0 << 3;
  QTest::newRow("zone 4 centre") << 0 << 5627000.0 << 3703000.0 << 4;
  // A point both zones accept goes to zone 1, the first tried.
  QTest::newRow("zones 1 and 2 overlap: the first wins") << 0 << 5640000.0 << 4620000.0 << 1;
  // Zone 1 accepts it, but its grid ends at X = 5 680 000: zone 2's holds it.
  QTest::newRow("Warsaw in zone 2") << 0 << 5720409.362 << 4571235.870 << 2;
  QTest::newRow("zone 5 axis") << 0 << 850000.0 << 237000.0 << 5;
  // 397000 - 237000 = 160000 m, within 160.03 km of the axis; 397100 is 160.1 km away, beyond it.
  QTest::newRow("zone 5 east edge inside") << 0 << 0.0 << 397000.0 << 5;
  QTest::newRow("zone 5 east edge outside") << 0 << 0.0 << 397100.0 << 0;
  // 0 is the code for no accepting zone.
  QTest::newRow("(0, 0): no zone") << 0 << 0.0 << 0.0 << 0;
  QTest::newRow("2000 system, any point") << 1 << 0.0 << 0.0 << 7;
  QTest::newRow("2000 system, starting point") << 1 << 5965251.0 << 3511601.0 << 7;
}

// The radio group is read at each call.
void WindowTest::detectSheetSystem() {
  QFETCH(int, system);
  QFETCH(double, x);
  QFETCH(double, y);
  QFETCH(int, code);
  // Set by a click; DetectSheetSystem then reads it through Form1.
  SelectSystem(system);
  QCOMPARE(DetectSheetSystem(x, y), code);
}

void WindowTest::decimalSeparator_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("x");
  QTest::addColumn<QString>("godlo");
  // An empty error means no box is expected.
  QTest::addColumn<QString>("error");
  // Polish writes a comma as the decimal separator, the C locale a point.
  const QLocale polish(QLocale::Polish, QLocale::Poland);
  // 5965251.4 lies in the same 1:500 sheet as the starting point.
  QTest::newRow("Polish: comma") << polish << "5965251,4"
                                 << "Godło = 343.441.254.2"
                                 << "";
  QTest::newRow("Polish: point refused") << polish << "5965251.4"
                                         << "Godło:"
                                         << "'5965251.4' is not a valid floating point value.";
  QTest::newRow("C: point") << QLocale::c() << "5965251.4"
                            << "Godło = 343.441.254.2"
                            << "";
  QTest::newRow("C: comma refused") << QLocale::c() << "5965251,4"
                                    << "Godło:"
                                    << "'5965251,4' is not a valid floating point value.";
}

void WindowTest::decimalSeparator() {
  QFETCH(QLocale, locale);
  QFETCH(QString, x);
  QFETCH(QString, godlo);
  QFETCH(QString, error);
  // Sets the separator from the row's locale, not the system's; cleanup restores the previous one.
  UseDecimalSeparatorOf(locale);
  ShowPage(kPointPage);
  Type("XEdit", x);
  Click("Button1");
  QCOMPARE(Godlo(), godlo);
  QStringList texts;
  // Only texts are collected, so a failure prints every box's text.
  for (const Box& box : boxes_) texts << box.text;
  QCOMPARE(texts, error.isEmpty() ? QStringList() : QStringList{error});
}

// Run by CTest with LANG naming a locale (pl_PL.UTF-8, C) that the C library
// need not have installed; the separator the window reads numbers with follows it.
void WindowTest::separatorOfSystemLocale() {
  const QByteArray expected = qgetenv("ARKUSZ_TEST_EXPECTED_SEPARATOR");
  // Outside CTest the variable is unset and the test is skipped.
  if (expected.size() != 1) QSKIP("CTest runs this with LANG and the separator it implies");
  // Run again so the separator comes from QLocale::system(), undoing init's '.'.
  PrepareApplication();
  QCOMPARE(platform::DecimalSeparator(), expected[0]);
  ShowPage(kPointPage);
  // Builds X with the expected separator, for example "5965251,4" under a comma.
  Type("XEdit", QString("5965251") + QChar(expected[0]) + "4");
  Click("Button1");
  QVERIFY(boxes_.isEmpty());
  QCOMPARE(Godlo(), "Godło = 343.441.254.2");
}

// The libraries' messages appear as the window's boxes for as long as it lives.
void WindowTest::libraryMessages() {
  window_->ReceiveLibraryMessages();
  // Reaches the window through the sink ReceiveLibraryMessages installed.
  platform::ShowMessage("Przeliczenie niemożliwe (punkt spoza strefy?)");
  QCOMPARE(boxes_.size(), 1);
  QCOMPARE(boxes_[0].kind, Kind::Message);
  QCOMPARE(boxes_[0].text, "Przeliczenie niemożliwe (punkt spoza strefy?)");
  // Guards against a sink left pointing at a destroyed window.
  window_.reset();
  // The destructor cleared the sink, so this message records no box and reaches no destroyed
  // window.
  platform::ShowMessage("wspolrzedne z poza obszaru odwzorowania");
  QCOMPARE(boxes_.size(), 1);
}

void WindowTest::boxesAsShown_data() {
  QTest::addColumn<QString>("designation");
  QTest::addColumn<QMessageBox::Icon>("icon");
  QTest::addColumn<QString>("text");
  // "643" fails to decode, a plain message without icon; an empty designation fails to convert, an
  // error box with the Critical icon.
  QTest::newRow("Złe godło") << "643" << QMessageBox::NoIcon << "Złe godło";
  QTest::newRow("conversion error")
      << "" << QMessageBox::Critical << "'' is not a valid integer value.";
}

// The real modal boxes: the application's title as caption, the text, one OK
// button; each opens centred over the window and wide enough for its caption
// (bold, beside three title-bar buttons) however short its text; the user
// closes them with Enter and the window goes on working.
void WindowTest::boxesAsShown() {
  QFETCH(QString, designation);
  QFETCH(QMessageBox::Icon, icon);
  QFETCH(QString, text);
  // Puts back the presenter that opens real QMessageBoxes; the next test's window gets the
  // recorder again in init.
  window_->SetMessagePresenter(default_presenter_);
  QString caption, shown;
  // Start values no row expects, so a box never read leaves the compares failing.
  QMessageBox::Icon shown_icon = QMessageBox::Question;
  QList<QAbstractButton*> buttons;
  QMessageBox::StandardButton first_button = QMessageBox::NoButton;
  QRect place;
  int caption_needs = 0;
  bool closed = false;
  // Polls for the box once it is open and closes it as a user would.
  QTimer closer;
  // exec() blocks, so the box is read and closed from this timer, running inside the box's own
  // event loop.
  connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    caption = box->windowTitle();
    shown = box->text();
    shown_icon = box->icon();
    buttons = box->buttons();
    first_button = box->standardButton(buttons.value(0));
    place = box->geometry();
    QFont bold = box->font();
    bold.setBold(true);
    const int title_bar = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
    // The bold caption's width plus three title-bar heights; ShowModalBox reserves two heights
    // more, so the box must be wider than this.
    caption_needs = QFontMetrics(bold).horizontalAdvance(caption) + 3 * title_bar;
    QTest::keyClick(box, Qt::Key_Return);
    closed = true;
    closer.stop();
  });
  closer.start(10);
  ShowPage(kDesignationPage);
  Type("Edit1", designation);
  // Returns only after the timer has closed the box.
  Click("Oblicz");
  QVERIFY(closed);
  QCOMPARE(caption, kApplicationTitle);
  QCOMPARE(shown, text);
  QCOMPARE(shown_icon, icon);
  QCOMPARE(buttons.size(), 1);
  QCOMPARE(first_button, QMessageBox::Ok);
  QVERIFY2(place.width() > caption_needs,
           qPrintable(
               QString("%1 px wide, the caption needs %2").arg(place.width()).arg(caption_needs)));
  // Box centre against window centre; up to 2 pixels of rounding allowed.
  const QPoint offset = place.center() - window_->geometry().center();
  QVERIFY2(
      offset.manhattanLength() <= 2,
      qPrintable(QString("off the window's centre by %1, %2").arg(offset.x()).arg(offset.y())));
  // No modal box remains once it is closed.
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  // The window goes on working after the box.
  Type("Edit1", "343.441.254.2");
  Click("Oblicz");
  QCOMPARE(Results(), kStartingBounds);
}

// Creates the QApplication and runs every test slot in turn.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
