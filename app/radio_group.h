// A framed group of radio buttons laid out in columns, exactly one of them
// selected: the choice between a few fixed options, read by its index.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class RadioGroup : public QGroupBox {
 public:
  // items: the captions; names: the objectName() of each item's button.
  RadioGroup(const QStringList& items, const QStringList& names, int columns,
             QWidget* parent = nullptr);

  // The index of the selected item, -1 when none is.
  int ItemIndex() const;
  void SetItemIndex(int index);

 private:
  QButtonGroup* buttons_;
};
