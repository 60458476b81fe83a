#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QWidget>

class QStackedWidget;
class QTabBar;
class QToolButton;
class QHBoxLayout;

namespace tolvane {

// A ribbon bar: tabs, each with captioned groups of large picture buttons.
// Content is declared with AddTab/AddCat/AddButton and laid out by Refresh.
class ACPRibbon : public QWidget {
    Q_OBJECT
public:
    enum Theme { Black = 0, Blue = 1, Silver = 2 };

    explicit ACPRibbon(QWidget* parent = nullptr);

    void AddTab(const QString& zID, const QString& zCaption);
    void AddCat(const QString& zID, const QString& zTab, const QString& zCaption, bool zDlgButton);
    void AddButton(const QString& zID, const QString& zSubCat, const QString& zCaption,
                   int zPicture, bool zMore = false, const QString& zToolTip = {});
    // Builds the widgets from what was added.
    void Refresh();

    void setTheme(int theme);
    int theme() const { return theme_; }
    static QString themeName(int theme);  // "BLACK", "BLUE", "SILVER"
    void setButtonCenter(bool center) { buttonCenter_ = center; }
    // Pictures addressed by index, as AddButton names them.
    void setImageList(const QMap<int, QIcon>& images) { images_ = images; }
    // The colour and picture a window behind the ribbon should take to match it.
    QColor BackColor() const;
    QPixmap LoadBackground() const;

    // The button of an identifier, or nullptr when it was not added.
    QToolButton* button(const QString& zID) const;
    QStringList buttonIds() const;

signals:
    void ButtonClick(const QString& ID, const QString& Caption);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Tab { QString id, caption; };
    struct Cat { QString id, tab, caption; bool dlg; };
    struct Button { QString id, cat, caption, toolTip; int picture; bool more; };
    void applyTheme();

    QList<Tab> tabs_;
    QList<Cat> cats_;
    QList<Button> buttons_;
    QMap<int, QIcon> images_;
    QHash<QString, QToolButton*> buttonWidgets_;
    QTabBar* tabBar_;
    QStackedWidget* pages_;
    int theme_ = Blue;
    bool buttonCenter_ = true;
};

}  // namespace tolvane
