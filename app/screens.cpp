// Draws the windows a user meets into PNG files, so anyone can look at them without a display.
#include "core/prompts.h"
#include "core/shell/frmlogin.h"
#include "core/shell/frmsplash.h"
#include "core/shell/mdimain.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

using namespace tolvane;

namespace {
QString outDir;

void save(QWidget* w, const QString& name) {
    w->repaint();
    const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
    if (!w->grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
}

// Prompts are answered with their default and printed instead of shown.
class PrintingPrompter : public Prompter {
public:
    Answer message(const MessageRequest& r) override {
        std::printf("prompt: %s\n", qPrintable(QString(r.text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        return r.defaultAnswer;
    }
    std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
    QString chooseFile(const FileRequest&) override { return {}; }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tolvane_screens OUTPUT_FOLDER\n");
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    PrintingPrompter prompts;
    setPrompter(&prompts);
    MdiMain::setExitHandler([] {});

    auto* splash = new frmSplash;
    splash->Timer1->stop();
    splash->show();
    save(splash, QStringLiteral("01-splash"));
    splash->close();

    frmLogin* login = frmLogin::ShowLogin();
    if (!login) return 1;
    save(login, QStringLiteral("02-login-users"));
    login->cmdNext_Click();
    login->txtPassword->setText(qEnvironmentVariable("TOLVANE_ADMIN_PASSWORD", QStringLiteral("admin")));
    save(login, QStringLiteral("03-login-password"));
    login->cmdLogin->click();
    if (!MdiMain::exists()) return 1;
    MdiMain* main = MdiMain::instance();
    main->resize(1280, 800);
    save(main, QStringLiteral("04-main"));
    return 0;
}
