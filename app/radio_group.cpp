/*
 * Builds a framed grid of radio buttons whose QButtonGroup ids are their indexes in items, so the
 * checked id is the selected index. SetItemIndex ignores an index that has no button.
 */
#include "app/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

RadioGroup::RadioGroup(const QStringList& items, const QStringList& names, int columns,
                       QWidget* parent)
    : QGroupBox(parent), buttons_(new QButtonGroup(this)) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 2, 8, 2);
  for (int i = 0; i < items.size(); ++i) {
    auto* item = new QRadioButton(items[i], this);
    item->setObjectName(names.value(i));
    buttons_->addButton(item, i);
    // Row-major placing: with 2 columns, item 3 goes to row 1, column 1.
    grid->addWidget(item, i / columns, i % columns);
  }
  for (int column = 0; column < columns; ++column) grid->setColumnStretch(column, 1);
}

int RadioGroup::ItemIndex() const {
  return buttons_->checkedId();
}

void RadioGroup::SetItemIndex(int index) {
  if (auto* item = buttons_->button(index)) item->setChecked(true);
}
