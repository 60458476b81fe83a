#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace tolvane {

// The Null repair window: one button that replaces the Null values of the repaired fields of
// the company database (see RemoveNulls) and says "OK".
class frmRemoveNull : public QWidget {
    Q_OBJECT
public:
    explicit frmRemoveNull(QWidget* parent = nullptr);

private:
    void cmdRemoveNull_Click();

    QPushButton* cmdRemoveNull;
    // The replacement text; never shown, so always empty.
    QLineEdit* Text1;
};

}  // namespace tolvane
