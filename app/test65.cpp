#include "app/test65.h"

#include <algorithm>
#include <exception>
#include <string>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/program_start.h"
#include "app/radio_group.h"
#include "platform/convert.h"
#include "platform/message_box.h"
#include "sheets/uklad65.h"

TForm1* Form1 = nullptr;

namespace {

// The bands of the window, top to bottom, in pixels.
constexpr int kRadioGroupHeight = 44;
constexpr int kPanelHeight = 24;
// Client area at start: exactly the three bands (44 + 199 + 24).
constexpr int kClientWidth = 352;
constexpr int kClientHeight = 267;
// Where the window's frame is placed on the screen at start.
constexpr int kLeft = 333;
constexpr int kTop = 239;

// DejaVu Sans ships with every system we run on and has the Polish letters;
// it stands in for the window's 13-pixel system font, the 11-pixel tab font
// and the 11-pixel panel font alike.
QFont SansFont(int pixel_size) {
  QFont font("DejaVu Sans");
  font.setPixelSize(pixel_size);
  return font;
}

QString Utf8(const std::string& text) {
  return QString::fromStdString(text);
}
std::string Utf8(const QString& text) {
  return text.toStdString();
}

// The first character of a text (a whole code point), empty for an empty text.
std::string FirstCharacter(const QString& text) {
  const int length = !text.isEmpty() && text[0].isHighSurrogate() ? 2 : 1;
  return Utf8(text.left(length));
}

// Draws the keyboard focus of a push button as a dotted frame inside its
// bevel, whatever else the button shows: a default button's highlight alone
// looks the same with and without focus.
class ButtonFocusStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_PushButton || !(option->state & State_HasFocus)) return;
    const QRect frame =
        option->rect.adjusted(kFocusInset, kFocusInset, -kFocusInset - 1, -kFocusInset - 1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame);
    painter->restore();
  }

 private:
  static constexpr int kFocusInset = 4;  // pixels in from the button's edge
};

QStyle* ButtonStyle() {
  static QStyle* const style = [] {
    auto* made = new ButtonFocusStyle;
    made->setParent(QApplication::instance());
    return made;
  }();
  return style;
}

// The copy menu of a selectable label (Qt gives labels none): Copy for the
// selection and Select All, worded as in the edits' own menus.
void ShowCopyMenu(QLabel* label, const QPoint& at) {
  auto* menu = new QMenu(label);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"));
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(label->hasSelectedText());
  QObject::connect(copy, &QAction::triggered, label,
                   [label] { QGuiApplication::clipboard()->setText(label->selectedText()); });
  menu->addSeparator();
  QAction* select_all =
      menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"));
  select_all->setShortcut(QKeySequence::SelectAll);
  QObject::connect(select_all, &QAction::triggered, label,
                   [label] { label->setSelection(0, static_cast<int>(label->text().size())); });
  menu->popup(label->mapToGlobal(at));
}

// Controls on a notebook page sit at fixed places, as the window has a fixed
// size.
QLabel* AddLabel(QWidget* page, const char* name, const QString& caption, int left, int top,
                 int width, int height) {
  auto* label = new QLabel(caption, page);
  label->setObjectName(name);
  // Like a label that sizes itself: never narrower than its caption.
  label->setGeometry(left, top, std::max(width, label->sizeHint().width()), height);
  return label;
}

QLineEdit* AddEdit(QWidget* page, const char* name, const QString& text, int left, int top,
                   int width, int height) {
  auto* edit = new QLineEdit(text, page);
  edit->setObjectName(name);
  edit->setGeometry(left, top, width, height);
  return edit;
}

// A result field: read-only, without border or bevel.
QLineEdit* AddResult(QWidget* page, const char* name, int left, int top, int width, int height) {
  QLineEdit* edit = AddEdit(page, name, QString(), left, top, width, height);
  edit->setReadOnly(true);
  edit->setFrame(false);
  return edit;
}

QPushButton* AddButton(QWidget* page, const char* name, const QString& caption, int left, int top,
                       int width, int height) {
  auto* button = new QPushButton(caption, page);
  button->setObjectName(name);
  button->setGeometry(left, top, width, height);
  button->setDefault(true);
  button->setStyle(ButtonStyle());
  return button;
}

// Places a notebook's pages 4 pixels in from its left, right and bottom
// edges and 27 pixels down from its top, whatever the tabs' own height.
class NotebookStyle : public QProxyStyle {
 public:
  QRect subElementRect(SubElement element, const QStyleOption* option,
                       const QWidget* widget) const override {
    if (element == SE_TabWidgetTabContents) return option->rect.adjusted(4, 27, -4, -4);
    return QProxyStyle::subElementRect(element, option, widget);
  }
};

// One for the whole application, which owns it and outlives every window.
QStyle* NotebookPageStyle() {
  static QStyle* const style = [] {
    auto* made = new NotebookStyle;
    made->setParent(QApplication::instance());
    return made;
  }();
  return style;
}

void ChainTabOrder(std::initializer_list<QWidget*> widgets) {
  QWidget* previous = nullptr;
  for (QWidget* widget : widgets) {
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

// The width a box needs for its caption in the frame's title bar: the caption
// in a bold face of the window's font, and room for the title bar's buttons.
int CaptionWidth(const QWidget* box) {
  QFont title_font = box->font();
  title_font.setBold(true);
  constexpr int kTitleBarButtons = 3;
  const int title_bar = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
  return QFontMetrics(title_font).horizontalAdvance(box->windowTitle()) +
         kTitleBarButtons * title_bar + 2 * title_bar;
}

void ShowModalBox(QWidget* owner, TForm1::MessageKind kind, const QString& text) {
  const bool error = kind == TForm1::MessageKind::Error;
  QMessageBox box(error ? QMessageBox::Critical : QMessageBox::NoIcon, kApplicationTitle, text,
                  QMessageBox::Ok, owner);
  // A message box sizes itself to its text, so a short one ("Złe godło") would
  // cut its caption off: a row of blank width below the button keeps it wide
  // enough. Every box opens centred over the window.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(CaptionWidth(&box), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.exec();
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), presenter_([this](MessageKind kind, const QString& text) {
        ShowModalBox(this, kind, text);
      }) {
  if (Form1 == nullptr) Form1 = this;

  setWindowTitle("Współrzędne arkusza mapy");
  setFont(SansFont(13));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);

  Uklad = new RadioGroup({"Układ 65", "Układ 2000"}, {"Uklad65", "Uklad2000"}, 2, this);
  Uklad->setObjectName("Uklad");
  Uklad->setFixedHeight(kRadioGroupHeight);
  Uklad->SetItemIndex(0);

  TabbedNotebook1 = new QTabWidget(this);
  TabbedNotebook1->setObjectName("TabbedNotebook1");
  TabbedNotebook1->setStyle(NotebookPageStyle());
  TabbedNotebook1->tabBar()->setFont(SansFont(11));
  TabbedNotebook1->addTab(CreateDesignationPage(), "Godło->XY");
  TabbedNotebook1->addTab(CreatePointPage(), "XY->Godło");
  TabbedNotebook1->setCurrentIndex(0);

  Panel1 = CreatePanel();

  auto* bands = new QVBoxLayout(this);
  bands->setContentsMargins(0, 0, 0, 0);
  bands->setSpacing(0);
  bands->addWidget(Uklad);
  bands->addWidget(TabbedNotebook1, 1);
  bands->addWidget(Panel1);

  ChainTabOrder({TabbedNotebook1, Edit1, Oblicz, Xmin, Ymin, Xmax, Ymax, Button1, XEdit, YEdit,
                 EditSkala, GodloLB, Uklad});

  connect(Oblicz, &QPushButton::clicked, this, [this] { RunCommand(&TForm1::ObliczClick); });
  connect(Button1, &QPushButton::clicked, this, [this] { RunCommand(&TForm1::Button1Click); });

  connect(TabbedNotebook1, &QTabWidget::currentChanged, this, [this](int page) {
    // Someone moving along the tabs with the arrow keys stays there.
    if (TabbedNotebook1->tabBar()->hasFocus()) return;
    FocusField(page == 0 ? Edit1 : XEdit);
  });

  // The controls sit at fixed places: a larger window would only add empty space.
  setFixedSize(kClientWidth, kClientHeight);
  move(kLeft, kTop);
  FocusField(Edit1);  // typing at start goes into the designation
}

void TForm1::FocusField(QLineEdit* field) {
  field->selectAll();  // as when it is reached with Tab: typing replaces the text
  field->setFocus(Qt::OtherFocusReason);
}

TForm1::~TForm1() {
  if (receives_library_messages_) platform::SetMessageSink(nullptr);
  if (Form1 == this) Form1 = nullptr;
}

QWidget* TForm1::CreateDesignationPage() {
  auto* page = new QWidget(this);  // takes the window's font before its labels are sized
  Label1 = AddLabel(page, "Label1", "godło:", 5, 22, 43, 16);
  Edit1 = AddEdit(page, "Edit1", "343.441.254.2", 74, 19, 216, 24);
  Oblicz = AddButton(page, "Oblicz", "Oblicz", 128, 50, 89, 31);
  Xminlb = AddLabel(page, "Xminlb", "xmin", 8, 92, 32, 16);
  Xmin = AddResult(page, "Xmin", 46, 88, 109, 24);
  Yminlb = AddLabel(page, "Yminlb", "ymin", 8, 119, 32, 16);
  Ymin = AddResult(page, "Ymin", 46, 116, 109, 24);
  XMaxlb = AddLabel(page, "XMaxlb", "xmax", 177, 93, 36, 16);
  Xmax = AddResult(page, "Xmax", 222, 88, 109, 24);
  Ymaxlb = AddLabel(page, "Ymaxlb", "ymax", 178, 118, 36, 16);
  Ymax = AddResult(page, "Ymax", 222, 117, 109, 24);
  return page;
}

QWidget* TForm1::CreatePointPage() {
  auto* page = new QWidget(this);  // takes the window's font before its labels are sized
  Label2 = AddLabel(page, "Label2", "X:", 13, 22, 13, 16);
  XEdit = AddEdit(page, "XEdit", "5965251", 38, 19, 107, 24);
  Label3 = AddLabel(page, "Label3", "Y:", 165, 22, 14, 16);
  YEdit = AddEdit(page, "YEdit", "3511601", 190, 19, 107, 24);
  Label4 = AddLabel(page, "Label4", "Skala:", 141, 54, 40, 16);
  EditSkala = AddEdit(page, "EditSkala", "500", 190, 51, 107, 24);
  Button1 = AddButton(page, "Button1", "Oblicz", 120, 92, 89, 31);
  GodloLB = AddLabel(page, "GodloLB", "Godło:", 96, 146, 45, 16);
  // The page's result: selectable with the mouse and the keyboard (which puts it
  // in the tab order after the scale), with the usual copy menu.
  GodloLB->setTextFormat(Qt::PlainText);
  GodloLB->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  GodloLB->setFocusPolicy(Qt::StrongFocus);
  GodloLB->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GodloLB, &QLabel::customContextMenuRequested, GodloLB,
          [label = GodloLB](const QPoint& at) { ShowCopyMenu(label, at); });
  return page;
}

// The bottom panel: a raised outer and a lowered inner bevel around a
// one-line caption.
QFrame* TForm1::CreatePanel() {
  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setFixedHeight(kPanelHeight);
  auto* caption = new QLabel("arkusz · błędy i uwagi: zgłoszenia w repozytorium projektu", panel);
  caption->setObjectName("Panel1Caption");
  caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  caption->setFont(SansFont(11));
  caption->setIndent(4);
  QPalette palette = caption->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  caption->setPalette(palette);
  auto* inside = new QHBoxLayout(panel);
  inside->setContentsMargins(1, 1, 1, 1);
  inside->addWidget(caption);
  return panel;
}

TForm1::MessagePresenter TForm1::SetMessagePresenter(MessagePresenter presenter) {
  std::swap(presenter_, presenter);
  return presenter;
}

void TForm1::Present(MessageKind kind, const QString& text) {
  presenter_(kind, text);
}

void TForm1::ReceiveLibraryMessages() {
  platform::SetMessageSink(
      [this](const std::string& text) { Present(MessageKind::Message, Utf8(text)); });
  receives_library_messages_ = true;
}

int TForm1::SelectedSystemIndex() const {
  return Uklad->ItemIndex();
}

void TForm1::ObliczClick() {
  const QString designation = Edit1->text();
  uklad65::SheetSystem system = platform::StrToInt(FirstCharacter(designation));
  if (SelectedSystemIndex() == 1) system = 7;  // the 2000 system
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  if (!uklad65::SheetBoundsFromDesignation(system, Utf8(designation), xmin, ymin, xmax, ymax)) {
    Present(MessageKind::Message, "Złe godło");
    return;
  }
  Xmin->setText(Utf8(platform::FormatFloat0(xmin)));
  Xmax->setText(Utf8(platform::FormatFloat0(xmax)));
  Ymin->setText(Utf8(platform::FormatFloat0(ymin)));
  Ymax->setText(Utf8(platform::FormatFloat0(ymax)));
}

void TForm1::Button1Click() {
  const double X = platform::StrToFloat(Utf8(XEdit->text()));
  const double Y = platform::StrToFloat(Utf8(YEdit->text()));
  const uklad65::SheetSystem system = DetectSheetSystem(X, Y);
  const std::int32_t scale = platform::StrToInt(Utf8(EditSkala->text()));
  const std::string designation = uklad65::DesignationFromPoint(system, scale, X, Y);
  GodloLB->setText("Godło = " + Utf8(designation));
  GodloLB->resize(GodloLB->sizeHint().width(), GodloLB->height());  // widens to fit
}

void TForm1::RunCommand(void (TForm1::*command)()) {
  try {
    (this->*command)();
  } catch (const std::exception& error) {
    Present(MessageKind::Error, QString::fromUtf8(error.what()) + ".");
  }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Each page's button is its default button; only the page on display counts.
  QPushButton* default_button = TabbedNotebook1->currentIndex() == 0 ? Oblicz : Button1;
  default_button->click();
}

std::int32_t DetectSheetSystem(double X, double Y) {
  if (Form1->SelectedSystemIndex() == 1) return 7;  // the 2000 system
  return uklad65::ZoneOfPoint1965(X, Y);
}
