#pragma once

#include <QWidget>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tolvane {

class Database;

inline constexpr char kNullmendTitle[] = "Nullmend";

// The Nullmend program's window: one press replaces the Null values of the table named in the
// combo box, field by field according to each field's type, and says "OK".
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Opens the company database of the program folder into the window's connection; on
    // failure shows the error box, leaves the window without a connection and returns false.
    bool openDB();

private:
    void Form_Load();
    void Command1_Click();
    // True when the repair ran to its end.
    bool RemoveNullFields(const QString& tableName);

    QLineEdit* Text1;  // the replacement text; never shown
    QPushButton* Command1;
    QComboBox* Combo1;
    std::shared_ptr<Database> db_;
};

}  // namespace tolvane
