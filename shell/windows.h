#pragma once

#include <QHash>
#include <QIcon>
#include <QMap>
#include <QString>
#include <QWidget>
#include <functional>

namespace tolvane {

// The windows the main window can open, by name, each making a new instance.
QHash<QString, std::function<QWidget*()>> FormFactories();

// The ribbon's pictures by index.
QMap<int, QIcon> RibbonImages();
// The menu bar's pictures, by the index of a caption's "{IMG:n}" code.
QMap<int, QIcon> MenuImages();

}  // namespace tolvane
