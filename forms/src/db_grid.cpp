#include "vargo/forms/db_grid.h"

#include <QHeaderView>

namespace vargo::forms {

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGrid::TitleClick);
}

TDBGrid::~TDBGrid() = default;

int TDBGrid::FieldCount() const
{
    return model() ? model()->columnCount() : 0;
}

QString TDBGrid::FieldName(int column) const
{
    if (!model())
        return QString();
    const QVariant user = model()->headerData(column, Qt::Horizontal, Qt::UserRole);
    if (user.isValid() && !user.toString().isEmpty())
        return user.toString();
    return model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int TDBGrid::SelectedIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : m_selected;
}

void TDBGrid::setSelectedIndex(int column)
{
    m_selected = column;
    if (!model() || model()->rowCount() == 0)
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    setCurrentIndex(model()->index(row, column));
}

} // namespace vargo::forms
