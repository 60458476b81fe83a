/*
 * Shows a shared, read-only set of statement rows in a Qt view. setRows() swaps the whole set
 * inside a model reset. Each cell's text and alignment come from the rows and the column table
 * only when the view asks for that cell.
 */
#include "slips/statementmodel.h"

using namespace tolvane;

StatementModel::StatementModel(QObject* parent)
    : QAbstractTableModel(parent), rows_(std::make_shared<StatementRows>()) {}

void StatementModel::setRows(std::shared_ptr<const StatementRows> rows) {
    beginResetModel();
    // A null argument becomes an empty set, so rows_ is never null and rows() can always
    // dereference it.
    rows_ = rows ? std::move(rows) : std::make_shared<StatementRows>();
    endResetModel();
}

void StatementModel::clear() { setRows(nullptr); }

int StatementModel::rowCount(const QModelIndex& parent) const {
    // Views take an int; a statement longer than that cannot be shown anyway.
    return parent.isValid() ? 0 : int(std::min<qint64>(rows_->size(), INT_MAX));
}

int StatementModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kStatementColumns;
}

QVariant StatementModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole: return rows_->text(index.row(), index.column());
    case Qt::TextAlignmentRole: return statementColumn(index.column()).alignment.toInt();
    default: return {};
    }
}

QVariant StatementModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal sections 0 to kStatementColumns - 1 have a header. Any other section,
    // and the vertical header, gets an empty QVariant.
    if (orientation != Qt::Horizontal || section < 0 || section >= kStatementColumns) return {};
    switch (role) {
    case Qt::DisplayRole: return QString::fromLatin1(statementColumn(section).header);
    case Qt::TextAlignmentRole: return statementColumn(section).alignment.toInt();
    default: return {};
    }
}
