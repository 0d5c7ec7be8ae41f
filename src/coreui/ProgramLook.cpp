#include "coreui/ProgramLook.h"

#include "coreui/ColumnFit.h"
#include "coreui/FileListTexts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QIcon>
#include <QLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

#include <cstdio>
#include <memory>

// The icon lives in the static library's resources.
static void initProgramLookResources()
{
    Q_INIT_RESOURCE(coreui);
}

namespace {

// Watches every widget of the application for a dialog shown or laid out anew.
class TProgramLookFilter final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::LayoutRequest) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && qobject_cast<QDialog*>(widget) && widget->isVisible()) {
            if (auto* files = qobject_cast<QFileDialog*>(widget))
                UseRussianFileLists(files);
            // The layout is brought up to date first: the filter sees the
            // request before the dialog does.
            if (QLayout* layout = widget->layout())
                layout->activate();
            FitWindowToLayout(widget);
            if (type == QEvent::Show)
                FitGridColumnsToCaptions(widget);
        }
        return false;
    }
};

} // namespace

bool InstallQtRussianTranslations()
{
    // One translator for the program's life; loading it twice would add nothing.
    static QTranslator* translator = nullptr;
    if (translator)
        return true;
    auto loaded = std::make_unique<QTranslator>();
    if (!loaded->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(loaded.get()))
        return false;
    translator = loaded.release();
    return true;
}

bool SystemLocaleIsC()
{
    return QLocale::system().language() == QLocale::C;
}

QIcon ProgramIcon()
{
    initProgramLookResources();
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/coreui/zelt-%1.png").arg(size), QSize(size, size));
    return icon;
}

void FitWindowToLayout(QWidget* window)
{
    const QLayout* layout = window->layout();
    if (!layout)
        return;
    QSize need = window->size().expandedTo(layout->totalSizeHint()).expandedTo(layout->totalMinimumSize());
    if (const QScreen* screen = window->screen())
        need = need.boundedTo(screen->availableGeometry().size());
    need = need.boundedTo(window->maximumSize());
    if (layout->hasHeightForWidth())
        need.setHeight(qMin(qMax(need.height(), layout->totalHeightForWidth(need.width())), window->maximumHeight()));
    if (need != window->size())
        window->resize(need);
}

void PrepareProgramLook()
{
    // The program still runs: only Qt's own captions stay in English.
    if (!InstallQtRussianTranslations())
        std::fprintf(stderr, "%s\n",
                     qUtf8Printable(QStringLiteral("Переводы Qt на русский язык (qtbase_ru, пакет qt6-translations-l10n) "
                                                   "не найдены в папке %1: стандартные окна будут на английском.")
                                        .arg(QLibraryInfo::path(QLibraryInfo::TranslationsPath))));
    // A machine left in the C locale would write dates, sizes and Qt's own
    // texts in English: the program speaks Russian there, and the desktop's
    // file dialogs, which follow the machine, give way to Qt's own.
    if (SystemLocaleIsC()) {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }
    QApplication::setWindowIcon(ProgramIcon());
    static bool filtering = false;
    if (!filtering) {
        filtering = true;
        qApp->installEventFilter(new TProgramLookFilter(qApp));
    }
}
