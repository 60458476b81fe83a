#pragma once

#include "slips/statementstore.h"

#include <QAbstractTableModel>
#include <climits>
#include <memory>

// The statement list's rows for the view. Cells are formed only as the view asks for them, so a
// list of hundreds of thousands of rows costs no more to show than a short one.
class StatementModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StatementModel(QObject* parent = nullptr);

    void setRows(std::shared_ptr<const tolvane::StatementRows> rows);
    void clear();
    // The rows on show; never null.
    const tolvane::StatementRows& rows() const { return *rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const tolvane::StatementRows> rows_;
};
