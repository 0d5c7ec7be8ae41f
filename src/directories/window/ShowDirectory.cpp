/*
 * Opens directory windows modally, one over another, and gives directory types their names. The
 * ShowDirectory overloads end in one request, which goes to the hook when one is set and otherwise
 * to ShowWindow. ShowWindow takes the shared lock, sets the form up, lets the plug-in refuse, and
 * runs the dialog. The list of open windows grows and shrinks with the nested calls, and the next
 * window uses it to find what to open over.
 */
#include "directories/window/ShowDirectory.h"

#include "core/locks/ZeltLocks.h"
#include "coreui/DialogRunner.h"
#include "directories/items/Plugin.h"
#include "directories/window/DirectoryConfig.h"
#include "directories/window/DirectoryForm.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Indexed by the ordinal, so the order must follow TDirectoryType exactly. A list that is too
// short would still compile and leave null pointers at its end.
constexpr std::array<const char*, DirectoryTypeCount> kTypeNames = {
    "None",         "Securities",      "Countries",           "Currencies",     "Regions",
    "Deponents",    "Accounts",        "Sections",            "Bases",          "Clients",
    "Entrustors",   "KRVHSections",    "Periods",             "OwnSections",    "Contragents",
    "TrztAgreement", "TrztContragents", "KVB_BankProps",      "BankProps",      "Transform",
    "Registrators", "Issuers",         "ContragentAccounts",  "SecurityRegistrator", "TranzitContragents",
    "OwnerList",    "DistributionCenters", "XSDTemplates",    "RpzClients",     "PayOrderAccounts",
    "Intermediaries"};

TShowDirectoryHook& Hook()
{
    static TShowDirectoryHook hook;
    return hook;
}

// The lock every directory window is open under; nested windows re-enter it.
TMultiLock& DirectoryLock()
{
    static TMultiLock lock;
    return lock;
}

// The directory windows being shown, the innermost last.
std::vector<QPointer<TfrmDirectory>>& OpenWindows()
{
    static std::vector<QPointer<TfrmDirectory>> windows;
    return windows;
}

// The window a new one opens over: the active window when it is a directory
// window or an item editor, else the innermost directory window being shown.
QWidget* Opener()
{
    QWidget* active = QApplication::activeWindow();
    // A dynamic_cast of a null pointer gives null, so having no active window also leads to the
    // search below.
    if (dynamic_cast<TfrmDirectory*>(active) || dynamic_cast<TfrmDirectoryItemBase*>(active))
        return active;
    // Searched from the innermost outwards; a QPointer whose window has been destroyed reads as
    // null and is passed over.
    for (auto it = OpenWindows().rbegin(); it != OpenWindows().rend(); ++it)
        if (*it)
            return it->data();
    return nullptr;
}

void PlaceOver(TfrmDirectory& form, const QWidget& opener)
{
    const QScreen* screen = opener.screen() ? opener.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    form.move(NestedWindowPosition(opener.frameGeometry(), screen->geometry(), form.frameGeometry().size()));
}

void ShowWindow(const TShowDirectoryRequest& request)
{
    TMultiLock& lock = DirectoryLock();
    if (!lock.Lock(ltDictEdit, QString(), true))
        return;
    // Declared before the form, so it is destroyed after it: the lock is held until the form is
    // gone, on early returns and exceptions too.
    struct Unlock
    {
        TMultiLock& lock;
        ~Unlock() { lock.UnLock(true); }
    } unlock{lock};

    // Found before this form joins the list, so the form cannot become its own opener.
    QWidget* opener = Opener();
    auto form = std::make_unique<TfrmDirectory>();
    form->Options = request.options;
    form->FilterForGrid = request.gridFilter;
    form->SetDirectoryType(request.type);
    // Checked right after the type is set; a type without a configuration ends here with nothing
    // shown.
    if (!form->Configured())
        return;
    if (!request.parentField.isEmpty())
        form->SetParent(request.parentField, request.parentValue, request.valueType);
    if (opener)
        PlaceOver(*form, *opener);
    // A layout that cannot be read leaves the window as it is.
    try {
        form->ApplyLayout();
    } catch (const std::exception&) {
    }
    form->BindFilterPanel();
    if (TDirectory* plugin = form->Plugin()) {
        plugin->DirectoryForm = form.get();
        // The plug-in can refuse the window; this comes before the push below, so a refused form
        // never enters the list.
        if (!plugin->OnShowEvent())
            return;
    }
    OpenWindows().push_back(form.get());
    // Takes the entry off even when the dialog throws. Nested windows have removed theirs by then,
    // so the last entry is this form's.
    struct Pop
    {
        ~Pop() { OpenWindows().pop_back(); }
    } pop;
    ExecDialog(*form);
}

} // namespace

QString DirectoryTypeToStr(TDirectoryType type)
{
    // Guards the array index: dtAccounts is 6 and gives "Accounts", while 31 equals
    // DirectoryTypeCount and gives an empty name.
    if (type < 0 || type >= DirectoryTypeCount)
        return QString();
    return QString::fromLatin1(kTypeNames[type]);
}

QString DirectoryTypeName(TDirectoryType type)
{
    const QString name = DirectoryTypeToStr(type);
    // An empty name stays empty instead of becoming a bare "dt", since callers test for emptiness.
    return name.isEmpty() ? name : QStringLiteral("dt") + name;
}

void ShowDirectory(TDirectoryType type, const QString& parentField, const QString& parentValue, TValType valueType)
{
    ShowDirectoryEx(type, QVariant(), QStringList(), valueType, parentValue, parentField);
}

void ShowDirectoryEx(TDirectoryType type, const QVariant& options, const QStringList& gridFilter, TValType valueType,
                     const QString& parentValue, const QString& parentField)
{
    ShowDirectoryEx(TShowDirectoryRequest{type, options, gridFilter, valueType, parentValue, parentField});
}

void ShowDirectoryEx(const TShowDirectoryRequest& request)
{
    // With a hook set, neither the lock is taken nor a form created.
    if (Hook()) {
        Hook()(request);
        return;
    }
    ShowWindow(request);
}

TShowDirectoryHook SetShowDirectoryHook(TShowDirectoryHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}
