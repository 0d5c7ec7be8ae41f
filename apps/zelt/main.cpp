// The workstation program.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelt"));
    QApplication::setApplicationVersion(QStringLiteral(ZELT_VERSION));
    QApplication::setApplicationDisplayName(QStringLiteral("ПО «Талв»"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ПО «Талв»"));
    auto* label = new QLabel(QStringLiteral(
        "Рабочее место ещё не собрано: подключение к базе данных, вход пользователя "
        "и работа с документами появятся в следующих версиях."));
    label->setWordWrap(true);
    label->setMargin(24);
    window.setCentralWidget(label);
    window.resize(720, 360);
    window.show();
    return QApplication::exec();
}
