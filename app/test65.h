// The main window: a sheet designation in, the sheet's bounds out (page
// "Godło->XY"); a point and a scale in, the designation of the sheet that holds
// it out (page "XY->Godło"). The window only turns texts into arguments, calls
// the sheet-designation service and turns its answers back into texts.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RadioGroup;

class TForm1 : public QWidget {
 public:
  // What kind of modal box a text is shown in: a plain message with one OK
  // button, or an error box (error icon, one OK button).
  enum class MessageKind { Message, Error };
  // Shows one box and returns when the user has closed it. Tests put in one
  // that records the texts and returns at once.
  using MessagePresenter = std::function<void(MessageKind kind, const QString& text)>;

  // The first window made becomes Form1, the application's main window.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Replaces the presenter of the window's boxes; returns the previous one.
  MessagePresenter SetMessagePresenter(MessagePresenter presenter);
  // Shows a box through the presenter in force.
  void Present(MessageKind kind, const QString& text);
  // From now until the window is destroyed, the libraries' messages
  // (platform::ShowMessage) appear as the window's plain message boxes.
  void ReceiveLibraryMessages();

  // The index of the item selected in the radio group Uklad:
  // 0 "Układ 65", 1 "Układ 2000".
  int SelectedSystemIndex() const;

  // The two commands. Each may throw platform::ConvertError; the buttons and
  // Enter run them through RunCommand, which shows such an error as a box.
  void ObliczClick();
  void Button1Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Runs a command the way every button and Enter run it: an error raised
  // inside stops the command and is shown in an error box; the window stays
  // usable.
  void RunCommand(void (TForm1::*command)());
  QWidget* CreateDesignationPage();
  QWidget* CreatePointPage();
  QFrame* CreatePanel();
  // Puts the keyboard focus in a field with its text selected.
  void FocusField(QLineEdit* field);

  RadioGroup* Uklad;
  QTabWidget* TabbedNotebook1;
  QFrame* Panel1;

  // Page "Godło->XY".
  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* Oblicz;
  QLabel* Xminlb;
  QLineEdit* Xmin;
  QLabel* Yminlb;
  QLineEdit* Ymin;
  QLabel* XMaxlb;
  QLineEdit* Xmax;
  QLabel* Ymaxlb;
  QLineEdit* Ymax;

  // Page "XY->Godło".
  QLabel* Label2;
  QLineEdit* XEdit;
  QLabel* Label3;
  QLineEdit* YEdit;
  QLabel* Label4;
  QLineEdit* EditSkala;
  QPushButton* Button1;
  QLabel* GodloLB;

  MessagePresenter presenter_;
  bool receives_library_messages_ = false;
};

// The one main window, set when it is made.
extern TForm1* Form1;

// The sheet system a typed point is encoded in: 7 (the 2000 system) when
// "Układ 2000" is selected in Form1's radio group, otherwise the 1965 zone of
// uklad65::ZoneOfPoint1965 (the first accepting zone whose sheet grid holds
// the point), or 0 when no zone accepts it.
std::int32_t DetectSheetSystem(double X, double Y);
