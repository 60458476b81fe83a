#include "core/modcombo.h"

#include "core/dbmodule.h"
#include "core/prompts.h"

#include <QComboBox>
#include <QLineEdit>

#include <memory>

namespace modCombo {

void FillCombo(QComboBox* combo, const QString& sql, bool addNA, const tolvane::Params& params) {
    try {
        // The list is emptied only once the query has run.
        const tolvane::Recordset rs = dbModule::Company().query(sql, params);
        combo->clear();
        if (addNA) combo->addItem(QStringLiteral("N.A."));
        QStringList items;
        items.reserve(int(rs.recordCount()));
        tolvane::Recordset cur = rs;
        for (cur.moveFirst(); !cur.eof(); cur.moveNext()) {
            const QVariant v = cur.current().at(0);
            if (!tolvane::isNull(v)) items << v.toString();
        }
        combo->addItems(items);
        // Like a cleared list box: nothing chosen and no text, whatever the first item is.
        combo->setCurrentIndex(-1);
    } catch (const tolvane::RuntimeError& e) {
        tolvane::MsgBox(QString::number(e.number()) + QLatin1Char('\r') + e.description());
    }
}

void ComboAutoComplete(QComboBox* combo) {
    QLineEdit* edit = combo->lineEdit();
    if (!edit) return;
    const QString typed = edit->text();
    if (typed.isEmpty()) return;
    const int found = combo->findText(typed, Qt::MatchStartsWith);
    if (found < 0) return;
    const QString item = combo->itemText(found);
    if (item.size() == typed.size()) return;
    const QString tail = item.right(item.size() - typed.size());
    // The typed characters keep their case; the tail comes from the item.
    edit->setText(typed + tail);
    edit->setSelection(int(typed.size()), int(tail.size()));
}

void AttachAutoComplete(QComboBox* combo) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    QLineEdit* edit = combo->lineEdit();
    // How long the text is without its selection, as it stood before the edit under way: an
    // edit completes only when it made the text longer than that. Backspace, Delete and Cut
    // shorten it, or take away just the selected completion, and leave what remains as it is.
    auto kept = std::make_shared<qsizetype>(0);
    const auto settle = [edit, kept] { *kept = edit->text().size() - edit->selectedText().size(); };
    // textEdited comes only from the user, so a value set by the program is never lengthened;
    // an edit raises it before textChanged and selectionChanged, so kept is still the length
    // from before the edit.
    QObject::connect(edit, &QLineEdit::textEdited, combo, [combo, kept, settle](const QString& t) {
        if (t.size() > *kept) ComboAutoComplete(combo);
        settle();
    });
    QObject::connect(edit, &QLineEdit::textChanged, combo, settle);
    QObject::connect(edit, &QLineEdit::selectionChanged, combo, settle);
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, combo, settle);
}

}  // namespace modCombo
