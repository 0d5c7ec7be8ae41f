// Every dialog class of the programs, shown offscreen as the programs start:
// Qt's own captions are in Russian and every dialog shows the whole of its
// contents.
#include "ownerlists/dbfimport/O62ImportDialog.h"
#include "ownerlists/editor/BlockTypePersonRegDoc.h"
#include "ownerlists/editor/BlockTypeVer12_02Form.h"
#include "ownerlists/editor/BlockTypeVer13_01Form.h"
#include "ownerlists/editor/SelectFrom4RESTR08List.h"
#include "ownerlists/editor/O62OwnerList.h"
#include "ownerlists/editor/SelectFromDirectory.h"
#include "ownerlists/editor/SelectFromRegisteredList.h"
#include "ownerlists/editor/WarningDialog.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/editor/EmailEdit.h"
#include "ownerlists/editor/OISecBalancesTotaltem.h"
#include "ownerlists/editor/OlBlockedItem.h"
#include "ownerlists/editor/OlFrozenItem.h"
#include "ownerlists/editor/OlSummaryItem.h"
#include "ownerlists/editor/PgIdenDocsEdit.h"
#include "pages/orders-accounts/payments/PaymentRequisitions2.h"
#include "pages/orders-operations/Order18BASKCriterionForm.h"
#include "pages/orders-operations/Order18GETSecurityForm.h"
#include "pages/transit/redemption/RedemptionDialogs.h"
#include "pages/orders-operations/crediting/Order3536AddInfoForm.h"
#include "pages/orders-operations/reports97/Order97ChangeRuleForm.h"
#include "pages/orders-operations/reports97/Order97SwiftReportForm.h"
#include "pages/transit/fkextract/FkotchOperations.h"
#include "pages/orders-operations/requests/OrderEmailForm.h"
#include "pages/orders-operations/marking/Order18MARKAgreementsFrame.h"
#include "pages/orders-operations/marking/Order18MARKMarkupForm.h"
#include "core/data/KvbTable.h"
#include "core/locks/CounterList.h"
#include "coreui/DBLoginForm.h"
#include "coreui/FileListTexts.h"
#include "coreui/InputQuery.h"
#include "coreui/ProgramLook.h"
#include "coreui/Progress.h"
#include "directories/editors/DirectoryItemIssuers.h"
#include "directories/editors/DirectoryItemRegistrator.h"
#include "directories/editors/DirectoryItemTrztContr.h"
#include "directories/editors/DBTranzitContragents.h"
#include "directories/editors/DirectoryItemTrztContragents.h"
#include "directories/editors/DirectoryItemBankProp.h"
#include "directories/editors/DirectoryItemBankPropKVB.h"
#include "directories/editors/DialogSelectTypePerson.h"
#include "directories/editors/DirectoryIntermediary.h"
#include "directories/editors/DirectoryItemBaseName.h"
#include "directories/editors/DirectoryItemCountry.h"
#include "directories/editors/DirectoryItemCurrency.h"
#include "directories/editors/DirectoryItemDistributionCenter.h"
#include "directories/editors/DirectoryItemPeriod.h"
#include "directories/editors/DirectoryItemRpzClients.h"
#include "directories/editors/DirectoryItemSubDeponentForm.h"
#include "directories/items/AnketaEditors.h"
#include "directories/requisites/PaymentRequisitions.h"
#include "directories/items/BankPropAccountItem.h"
#include "directories/items/BankPropCurItem.h"
#include "directories/items/BankPropRurItem.h"
#include "directories/items/ContragentForm.h"
#include "directories/items/ContragentItems.h"
#include "directories/editors/DirectoryItemAccount.h"
#include "directories/editors/DirectoryItemDeponent.h"
#include "directories/editors/DirectoryItemSection.h"
#include "directories/editors/DirectoryItemSubSection.h"
#include "directories/items/DirectoryItemSecurity.h"
#include "directories/items/DirectoryItemTransform.h"
#include "directories/items/Reminder.h"
#include "directories/items/OneOfChoice.h"
#include "directories/items/OwnerAnket.h"
#include "directories/items/AccountItem.h"
#include "directories/items/EditDoverParam.h"
#include "directories/items/FacialAccounts.h"
#include "directories/items/InfoListForm.h"
#include "directories/items/OwnerListItem.h"
#include "directories/items/TaxExemptionItem.h"
#include "directories/editors/DirectoryItemPayOrderAccount.h"
#include "directories/window/DirectoryForm.h"
#include "directories/requisites/PaymentReqSec.h"
#include "directories/requisites/PersonRegDoc.h"
#include "directories/requisites/Phones.h"
#include "directories/requisites/ShareholderDtls.h"
#include "docwindows/ChooseOneOfForm.h"
#include "docwindows/ListMismatchQuestionForm.h"
#include "crypto/windows/KeyPasswordDialog.h"
#include "crypto/windows/LdapPingStatusForm.h"
#include "crypto/windows/RovuriroCertList.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/ExtDialog.h"
#include "editing/controls/DataSetStruct.h"
#include "editing/controls/FilterExForm.h"
#include "editing/controls/FilterForm.h"
#include "editing/controls/FindField.h"
#include "editing/controls/SelectCode.h"
#include "editing/controls/ViewTable.h"
#include "editing/forms/AbstractForm.h"
#include "editing/forms/DirectoryItemBase.h"
#include "editing/forms/MessageDialogYesNoToAll.h"
#include "editing/frames/EncumbranceForm.h"
#include "editing/frames/PayReqSec2.h"
#include "editing/frames/BasedInfoEdit.h"
#include "editing/frames/FfmIssuerInfo.h"
#include "editing/frames/FfmRegistrarEmail.h"
#include "editing/frames/FfmRegistrarPhone.h"
#include "editing/frames/FfmRegistrarRegInfo.h"
#include "pages/transit/TranzitAgreementHistory.h"
#include "pages/transit/StatusReason.h"
#include "pages/transit/instruction/InstToDeliverOwners.h"
#include "repository/pages/RpzItemForms.h"
#include "pages/transit/basket/FormQuantityEdit.h"
#include "pages/transit/dealsinfo/DealsInfoItem.h"
#include "editing/frames/DirectoryItemPGAccount.h"
#include "editing/frames/PersonRegDocsRCI.h"
#include "editing/frames/PgClientInfo.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/forms/DirectoryItemBaseSomeDS.h"
#include "editing/frames/SecLineEditForm.h"
#include "pages/corporate-actions/reports/PictureView.h"
#include "pages/corporate-actions/reports/ReestrReportForm.h"
#include "pages/corporate-actions/reports/ReportCA014View.h"
#include "pages/corporate-actions/reports/ReportGS642View.h"
#include "pages/corporate-actions/reports/ReportTablesRenderer.h"
#include "pages/corporate-actions/reports/ReportView.h"
#include "pages/corporate-actions/reports/ReportViewIS4A1.h"
#include "pages/corporate-actions/tax/TaxDisclosureForm.h"
#include "pages/corporate-actions/meetings/ISOAddressForm.h"
#include "pages/corporate-actions/meetings/ISOInstructionEditors.h"
#include "pages/corporate-actions/meetings/ISORightsHolderForm.h"
#include "pages/corporate-actions/meetings/ISOVotingDetailForm.h"
#include "pages/orders-accounts/InputQueryForm.h"
#include "pages/orders-accounts/Order26SecurityForm.h"
#include "pages/corporate-actions/beneficiary/Order653BeneficiaryForm.h"
#include "pages/corporate-actions/beneficiary/Order653IntermediaryForm.h"
#include "pages/corporate-actions/beneficiary/Order653NReferedDocumentsForm.h"
#include "pages/corporate-actions/beneficiary/ChooseDeponentClientDialog.h"
#include "pages/orders-operations/FundUnitOwners.h"
#include "pages/orders-accounts/Order530ParamForm.h"
#include "pages/orders-accounts/Order94DepoAccountForm.h"
#include "pages/orders-accounts/Order94DepoAccountSectionForm.h"
#include "editing/window/EditOrder.h"
#include "editing/window/TabLine.h"
#include "editing/window/TabsList.h"
#include "editing/window/AddSection.h"
#include "editing/LogViewer.h"
#include "exchange/windows/AutoExportImportForm.h"
#include "exchange/windows/ConfirmViewForm.h"
#include "import/TransformationChoice.h"
#include "import/dialogs/ImportRTSForm.h"
#include "import/dialogs/NewFMQDocDialog.h"
#include "import/dialogs/NewTranzitDialog.h"
#include "import/dialogs/TransformationDialog.h"
#include "mainwindow/dictupdate/ApplyUpdateForm.h"
#include "mainwindow/admin/AdmActionsDlg.h"
#include "mainwindow/admin/LockListForm.h"
#include "mainwindow/admin/PrintFormsForm.h"
#include "mainwindow/admin/DocTypesTuneForm.h"
#include "mainwindow/admin/EditGroupForm.h"
#include "mainwindow/admin/EditUserForm.h"
#include "mainwindow/admin/GroupListForm.h"
#include "mainwindow/admin/PermissionsForm.h"
#include "mainwindow/admin/RightsModel.h"
#include "mainwindow/admin/UserListForm.h"
#include "mainwindow/messages/SystemMessageForm.h"
#include "mainwindow/messages/SystemMessageList.h"
#include "mainwindow/messages/SystemMessagesForm.h"
#include "mainwindow/neworder/NewFileDocDialog.h"
#include "mainwindow/neworder/NewOrderDialog.h"
#include "mainwindow/online/GetDepoClients.h"
#include "mainwindow/online/InfoAsetsRepo.h"
#include "mainwindow/online/RemainsSecurity.h"
#include "mainwindow/send/SendDocsDlg.h"
#include "mainwindow/settings/AboutForm.h"
#include "mainwindow/settings/ChangeColors.h"
#include "mainwindow/settings/CounterDialog.h"
#include "mainwindow/settings/CryptoServDialog.h"
#include "mainwindow/settings/CryptoSessions.h"
#include "mainwindow/settings/DatabaseDialog.h"
#include "mainwindow/settings/DialogArhToHDD.h"
#include "mainwindow/settings/GlobalPropsForm.h"
#include "mainwindow/settings/MailPropForm.h"
#include "mainwindow/settings/ShrinkDB.h"
#include "mainwindow/settings/SupportSummaryForm.h"
#include "program/InstallProgram.h"
#include "updater/FormLogo.h"
#include "updater/ZeltUpdater.h"
#include "xml/preview/HTMLPreview.h"
#include "xml/preview/PageSetupDialog.h"

#include "../corporate-actions/ReportFolderSupport.h"
#include "../mainwindow/MainWindowTestSupport.h"
#include "HeaderFit.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QSet>
#include <QTest>

#include <functional>
#include <map>

namespace {

// A Latin word on a caption the user reads is a text nobody translated; names
// written in capitals ("OK", which Qt's Russian translation keeps, "XML",
// "PDF") are the same in both languages.
QStringList EnglishCaptions(const QWidget& window)
{
    // A run of Latin letters counts only if at least one of them is lowercase. "Open" and "dbf"
    // match; "OK", "PDF" and Cyrillic text do not. So "Ok" is reported although "OK" passes.
    static const QRegularExpression english(QStringLiteral("[A-Za-z]*[a-z][A-Za-z]*"));
    // The findings of both loops below, buttons first and then labels, one line for each caption
    // that failed.
    QStringList found;
    // Judges one caption, given the control that carries it. A return in here ends the check of
    // that caption alone; the loops go on with the next control.
    const auto check = [&](const QString& shown, const QObject* on) {
        QString text = shown;
        // The mnemonic mark goes first because it may stand inside a word: "E&xcel" has to read
        // "Excel" before the exact, case-sensitive removals below can find it.
        text.remove(QLatin1Char('&'));
        // Each permitted text is cut out of the caption instead of excusing the caption as a
        // whole, so another Latin word beside it is still found. "Excel file" leaves " file" and
        // is reported.
        text.remove(QStringLiteral("Excel")); // the spreadsheet program's name reads the same in Russian
        // The whole of "E-mail" is removed because "mail" alone would match the pattern.
        text.remove(QStringLiteral("E-mail")); // so does the address's, as the report requests name it
        // The phrase is removed as a whole, so "dbf" is allowed in these words and nowhere else.
        // If the caption's spacing or wording changes, this line has to change with it.
        text.remove(QStringLiteral("с dbf - файлами")); // the registrar's tables, by the kind of their files
        // The currency requisites name their SWIFT fields in both languages, as the payment forms do.
        for (const QObject* owner = on; owner; owner = owner->parent())
            if (owner->inherits("TfrmCurrencyReq2"))
                return;
        // The caption is reported as it was given, with its mnemonic mark, so that it can be
        // searched for in the sources. Both arguments go into one arg() call, which fills the two
        // places at once: a "%1" inside a caption is then not taken for a place to fill.
        if (text.contains(english))
            found << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(on->metaObject()->className()), shown);
    };
    // isVisibleTo() asks whether the button would show if the window did, so buttons on a page or
    // part that is hidden at the moment are passed over. A button with an icon and no text yields
    // an empty caption, which cannot match.
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&window))
            check(button->text(), button);
    // A label set to rich text is left out because its tags and attributes are Latin words
    // themselves. The test looks at the declared format, so a label left to detect its format is
    // still checked, markup included.
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisibleTo(&window) && label->textFormat() != Qt::RichText)
            check(label->text(), label);
    // An empty list means the window passed. The callers join the list and compare it with an
    // empty string, so that a failure prints the captions.
    return found;
}

// A label's or a button's text is cut when it is wider than the control shows
// it: a plain label's longest line against its contents, a button's text
// against the button.
bool TextWiderThanItsControl(const QWidget* w)
{
    // Labels are measured line by line, buttons as a single line, and a control of another kind is
    // reported as not cut.
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        // The width of one plain line says nothing about text that wraps or is laid out as markup.
        // Such labels are left to the height test in ClippedControls, since wrapped text that
        // lacks room lacks it in height.
        if (label->textFormat() == Qt::RichText || label->wordWrap() || Qt::mightBeRichText(label->text()))
            return false;
        // Starts at zero, so a label without text is not reported for its text.
        int widest = 0;
        // A run of carriage returns and line feeds counts as one break: "A\r\nB" gives the two
        // lines "A" and "B", and blank lines between them add nothing. Without the split, the
        // lines would be measured end to end and a label of several lines would seem cut.
        for (QString line : label->text().split(QRegularExpression(QStringLiteral("[\\r\\n]+")))) {
            // The mark of a mnemonic is left out of the measured width.
            line.remove(QLatin1Char('&'));
            // A blank at a line's end is not drawn.
            widest = qMax(widest, label->fontMetrics().horizontalAdvance(line.trimmed()));
        }
        // The contents rectangle excludes the label's frame and margins. Text exactly as wide as
        // that rectangle still fits: a line of 120 pixels passes in 120 and is reported in 119.
        return widest > label->contentsRect().width();
    }
    // Covers push buttons, tool buttons, check boxes and radio buttons alike, since they share
    // this base class.
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        // Works on a copy, because the mnemonic mark has to be taken out before measuring while
        // the button keeps its caption.
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        // A button without text, such as one with just an icon, has nothing that could be cut.
        return !text.isEmpty() && button->fontMetrics().horizontalAdvance(text) > button->width();
    }
    // Reached for a widget that is neither a label nor a button. ClippedControls filters by these
    // two kinds before it asks, so the answer matters to another caller only.
    return false;
}

// A control is clipped when the window's edge cuts it, when it is squeezed
// below the least size its contents need, or when its text is cut.
QStringList ClippedControls(const QWidget& window)
{
    // Findings of two passes: first the labels and buttons, then the column headers of the tables
    // and trees.
    QStringList found;
    // The search goes through the whole tree of children, so controls deep inside frames and pages
    // are met as well as those lying directly on the window.
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // isVisible() is true only once the window itself is shown, unlike isVisibleTo() in
        // EnglishCaptions. The caller must therefore show the window first; for a hidden one this
        // pass finds nothing and the window would seem to pass.
        if (!w->isVisible() || !(qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w)))
            continue;
        // A control whose direct parent is a scroll area belongs to that area's own machinery,
        // like the corner button of a table, and is sized by it. Controls placed in the scrolled
        // contents have the viewport or a widget within it as their parent, so they are still
        // checked.
        if (!w->parentWidget() || !w->parentWidget()->isVisible() || w->parentWidget()->inherits("QAbstractScrollArea"))
            continue;
        // A line edit's own buttons (a date edit's calendar) are sized by the edit, to its icon.
        if (w->inherits("QLineEditIconButton"))
            continue;
        // The control's rectangle in the window's coordinates, to be compared with window.rect(),
        // which starts at 0,0. Its position within its own parent would not show that the window's
        // edge cuts it.
        const QRect inWindow(w->mapTo(&window, QPoint(0, 0)), w->size());
        // An invalid size means that the control states no least size, and the height test is then
        // skipped.
        const QSize least = w->minimumSizeHint();
        // Three independent reasons, any of which reports the control. A button 80 wide at x 350
        // in a window 400 wide ends at 430 and fails the first. Only the height is compared with
        // the size hint; whether the width is enough is judged by the text itself.
        if (!window.rect().contains(inWindow) || (least.isValid() && w->height() < least.height())
            || TextWiderThanItsControl(w))
            found << QStringLiteral("%1 \"%2\" %3x%4 at %5,%6 in %7x%8")
                         .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                         .arg(w->width())
                         .arg(w->height())
                         .arg(inWindow.x())
                         .arg(inWindow.y())
                         .arg(window.width())
                         .arg(window.height());
    }
    // A second pass for the column captions, which the header paints itself: they are no labels or
    // buttons, so the loop above cannot see them.
    for (const QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        // The two kinds of view that have column captions keep them under different names. One of
        // the casts gives null, and for a list view both do, which leaves the header null and the
        // view skipped.
        const auto* table = qobject_cast<const QTableView*>(view);
        const auto* tree = qobject_cast<const QTreeView*>(view);
        const QHeaderView* header = table ? table->horizontalHeader() : tree ? tree->header() : nullptr;
        // A header has no model until its view is given one, and then there are no columns to ask
        // about. Hidden views and headers are left out, as the hidden controls are above.
        if (header && header->model() && view->isVisible() && header->isVisible())
            for (const QString& caption : CutColumnCaptions(header))
                found << QStringLiteral("%1 \"%2\" column \"%3\"")
                             .arg(QString::fromLatin1(view->metaObject()->className()), view->objectName(), caption);
    }
    // The list is empty when nothing was found, and also when the window was not shown, so an
    // empty answer has a meaning only after show().
    return found;
}

// The classes under src/ that derive from QDialog, directly or through
// another of them.
QSet<QString> DialogClassesInSources()
{
    // Captures the class name and the whole list of bases: "class Third final : public Second,
    // private Other {" gives "Third" and "public Second, private Other ". The brace at the end
    // keeps forward declarations out. For the scan to see a class, its bases must be written with
    // their access words, as plain names, and nothing may stand between "class" and the name.
    static const QRegularExpression declaration(
        QStringLiteral(R"(\bclass\s+(\w+)\s*(?:final\s*)?:\s*((?:(?:public|protected|private)\s+[\w:]+\s*,?\s*)+)\{)"));
    // Applied to the base list captured by the first pattern, it yields the bases one at a time. A
    // qualified name is kept whole, so it is looked up below exactly as it was spelled.
    static const QRegularExpression base(QStringLiteral(R"((?:public|protected|private)\s+([\w:]+))"));
    // Many classes may share a base, and a class with two bases is entered under both, hence a
    // multimap. Other classes than dialogs are collected too: which of them lead to QDialog is not
    // known until the headers are all read.
    std::multimap<QString, QString> derived; // base -> class
    // ZELT_SOURCE_DIR is a string literal set by the build and joined here with "/src". Only
    // headers are read, so a dialog declared in a .cpp file is not asked for by the test.
    QDirIterator files(QStringLiteral(ZELT_SOURCE_DIR "/src"), {QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    // Headers come in whatever order the directory gives, so a class may be read before its base.
    // That is why the relations are gathered first and followed afterwards.
    while (files.hasNext()) {
        QFile file(files.next());
        // A header that cannot be opened is passed over and its classes go unseen.
        // TheTableHoldsEveryDialogClassOfTheSources guards against a scan that found nothing at
        // all by asking for a known class.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The file is taken as one text, not line by line, because a declaration may put its bases
        // or its brace on another line.
        const QString text = QString::fromUtf8(file.readAll());
        // One header may declare several classes, so the pattern is applied again after each
        // match.
        for (auto m = declaration.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            // Runs over the captured base list alone, so access words elsewhere in the header are
            // not taken for bases.
            for (auto b = base.globalMatch(match.captured(2)); b.hasNext();)
                derived.emplace(b.next().captured(1), match.captured(1));
        }
    }
    // Serves as the result and as the record of what was already reached.
    QSet<QString> dialogs;
    // The walk starts from QDialog and goes down to the derived classes. QDialog is a starting
    // point and is not put into the result itself.
    QStringList pending{QStringLiteral("QDialog")};
    // Each round takes one class and looks for those derived from it. With First derived from
    // QDialog and Second from First, the first round finds First and the second finds Second.
    // Taking from the end makes the order of the walk depend on the data, which is harmless as the
    // result is a set.
    while (!pending.isEmpty()) {
        const QString parent = pending.takeLast();
        // A class that nothing derives from gives an empty range, so the branch ends there.
        for (auto [it, end] = derived.equal_range(parent); it != end; ++it)
            if (!dialogs.contains(it->second)) {
                // Entered when it is queued and not when it is taken, so a class reached through
                // two bases is queued once. This also ends the walk if names should form a ring.
                dialogs.insert(it->second);
                // The class found becomes a base to look under in its turn; without this only the
                // direct children of QDialog would be returned.
                pending << it->second;
            }
    }
    // Bare class names, in no particular order, to be compared with the keys of the table in
    // Dialogs().
    return dialogs;
}

// Sets the program up for its dialogs and holds the table that makes them. Several dialogs work on
// an object given from outside or on the current order 62; the members own those objects, so they
// are still there after the function that made the dialog has returned. The tests destroy a dialog
// before the members go.
class DialogCaptionsTest : public MainWindowDbTest
{
protected:
    // Prepares in a fixed order: the database of the base fixture, the program and its look, then
    // the counter list on that database. The dialogs are made later, by the tests.
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp() leaves that function alone, so it has to
        // be asked for here. Otherwise the program would be set up although the base fixture is
        // not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both calls come before a dialog is made, so that the dialogs are built and measured in
        // the program's own state and look.
        InstallProgram();
        PrepareProgramLook();
        // The collection is built over the test's database and owned by the fixture, while the
        // counter list receives a plain pointer to it. It must therefore stay alive until
        // FreeCounterList() in TearDown().
        m_counterConnections = std::make_unique<TConnectionCollection>(db());
        GetCounterList(m_counterConnections.get());
    }

    // Takes down in reverse: first the objects lent to dialogs, then the order lists, then the
    // counter list with its connections, and last the base fixture. It runs after a skipped or
    // failed SetUp() too, so it has to cope with members that were not made; reset() on an empty
    // pointer does nothing.
    void TearDown() override
    {
        m_tranzitContragents.reset();
        m_messageList.reset();
        m_grid.reset();
        m_rows.reset();
        m_messages.reset();
        // The current order 62 is a plain pointer to one of the two lists released next. It is
        // cleared first so that it does not point to a destroyed list for a moment.
        SetCurrentDBOrder62(nullptr);
        m_ownerList.reset();
        m_clientList.reset();
        // Empty when SetUp() returned early, and then the counter list was not asked for and there
        // is nothing to free.
        if (m_counterConnections) {
            // The list was given a pointer to the collection, so it goes first and the collection
            // after it.
            FreeCounterList();
            m_counterConnections.reset();
        }
        // Last, because objects released above were built over db(), which belongs to the base
        // fixture.
        MainWindowDbTest::TearDown();
    }

    // Each dialog class of the programs as it is made for its first showing.
    // A base class that is never shown alone is shown through one that derives from it.
    std::map<QString, std::function<std::unique_ptr<QDialog>()>> Dialogs()
    {
        // A sentence far longer than a usual message, for the dialogs that show a text of their
        // caller's: a control that does not grow or wrap for it is then reported as cut. The
        // lambdas capture it by value because they are called after this function has returned.
        const QString longText = QStringLiteral("Идет загрузка документов из папки обмена с депозитарием: "
                                                "проверяются подписи, файлы распаковываются и переносятся в базу данных");
        // The key is the class name exactly as the headers spell it, since the first test compares
        // the keys with its scan. The value makes the dialog only when called, so listing the
        // names opens nothing. The map keeps just one of two entries under the same name.
        // Factories that capture this may be called only while the fixture lives.
        return {
            {QStringLiteral("TDBLoginForm"), [] { return std::make_unique<TDBLoginForm>(); }},
            {QStringLiteral("TInputQueryDialog"),
             [] {
                 // The title and the prompt come from the caller, so Russian ones are given here;
                 // a Latin word in them would be reported as if it were the dialog's own.
                 return std::make_unique<TInputQueryDialog>(QStringLiteral("Пароль"), QStringLiteral("Введите пароль"),
                                                            QString(), 0, true, QLatin1Char('*'));
             }},
            {QStringLiteral("TfrmBaseGauge"), [] { return std::make_unique<TfrmBaseGauge>(); }},
            {QStringLiteral("TAutoExportImportForm"), [] { return std::make_unique<TAutoExportImportForm>(); }},
            {QStringLiteral("TfrmGauge"),
             [longText] {
                 // The progress and the long text are set before the first showing, so the check
                 // sees the window with a message in it and not just an empty one.
                 auto w = std::make_unique<TfrmGauge>(false);
                 w->SetProgr(40, longText);
                 return w;
             }},
            {QStringLiteral("TChooseOneOfForm"),
             [] {
                 // The variants, the title and the prompt are the caller's here too, hence
                 // Russian.
                 return std::make_unique<TChooseOneOfForm>(
                     QStringList{QStringLiteral("Первый"), QStringLiteral("Второй")}, QStringLiteral("Выбор"),
                     QStringLiteral("Выберите вариант"), 0, QStringList(), TComboStyle::csDropDownList, false);
             }},
            {QStringLiteral("TListMismatchQuestionMessageForm"),
             [] { return std::make_unique<TListMismatchQuestionMessageForm>(); }},
            {QStringLiteral("TfrmBaseDialog"), [] { return std::make_unique<TfrmNewOrder>(nullptr, dteOrder); }},
            {QStringLiteral("TfrmNewOrder"), [] { return std::make_unique<TfrmNewOrder>(nullptr, dtePattern); }},
            {QStringLiteral("TfrmDirectoryItemBase"), [] { return std::make_unique<TfrmDirectoryItemBase>(); }},
            {QStringLiteral("TfrmPhone"), [] { return std::make_unique<TfrmPhone>(); }},
            {QStringLiteral("TfrmBankPropItem"), [] { return std::make_unique<TfrmBankPropRurItem>(); }},
            {QStringLiteral("TfrmBankPropRurItem"), [] { return std::make_unique<TfrmBankPropRurItem>(); }},
            {QStringLiteral("TfrmBankPropCurItem"), [] { return std::make_unique<TfrmBankPropCurItem>(); }},
            {QStringLiteral("TfrmBankPropAccountItem"), [] { return std::make_unique<TfrmBankPropAccountItem>(); }},
            {QStringLiteral("TfrmPersonRegDoc"), [] { return std::make_unique<TfrmPersonRegDoc>(); }},
            {QStringLiteral("TfrmPersonRegDocRCI"), [] { return std::make_unique<TfrmPersonRegDocRCI>(); }},
            {QStringLiteral("TfrmEditSecLine"), [] { return std::make_unique<TfrmEditSecLine>(); }},
            {QStringLiteral("TEncumbranceForm"), [] { return std::make_unique<TEncumbranceForm>(); }},
            {QStringLiteral("TBlockTypeForm"), [] { return std::make_unique<TBlockTypeVer12_02Form>(); }},
            {QStringLiteral("TBlockTypeVer12_02Form"), [] { return std::make_unique<TBlockTypeVer12_02Form>(); }},
            {QStringLiteral("TBlockTypeVer13_01Form"), [] { return std::make_unique<TBlockTypeVer13_01Form>(); }},
            {QStringLiteral("TfrmPgIdenDocsEdit"), [] { return std::make_unique<TfrmPgIdenDocsEdit>(); }},
            {QStringLiteral("TfrmEmailEdit"), [] { return std::make_unique<TfrmEmailEdit>(); }},
            {QStringLiteral("TfrmBlockTypePersonRegDoc"), [] { return std::make_unique<TfrmBlockTypePersonRegDoc>(); }},
            {QStringLiteral("TfrmOlBlockedItem"), [] { return std::make_unique<TfrmOlBlockedItem>(); }},
            {QStringLiteral("TfrmOlFrozenItem"), [] { return std::make_unique<TfrmOlFrozenItem>(); }},
            {QStringLiteral("TfrmSummaryItem"), [] { return std::make_unique<TfrmSummaryItem>(); }},
            {QStringLiteral("TfrmOISecBalancesTotaltem"), [] { return std::make_unique<TfrmOISecBalancesTotaltem>(); }},
            {QStringLiteral("TfrmOrderDocBase"), [] { return std::make_unique<TfrmOrderDocBase>(); }},
            {QStringLiteral("TfrmBasedInfoEdit"), [] { return std::make_unique<TfrmBasedInfoEdit>(); }},
            {QStringLiteral("TFreeFormatMessageIssuerInfoForm"),
             [] { return std::make_unique<TFreeFormatMessageIssuerInfoForm>(); }},
            {QStringLiteral("TFreeFormatMessageRegistrarRegInfoForm"),
             [] { return std::make_unique<TFreeFormatMessageRegistrarRegInfoForm>(); }},
            {QStringLiteral("TFreeFormatMessageRegistrarEmailForm"),
             [] { return std::make_unique<TFreeFormatMessageRegistrarEmailForm>(); }},
            {QStringLiteral("TFreeFormatMessageRegistrarPhoneForm"),
             [] { return std::make_unique<TFreeFormatMessageRegistrarPhoneForm>(); }},
            {QStringLiteral("TfrmStatusReason"), [] { return std::make_unique<TfrmStatusReason>(); }},
            {QStringLiteral("Trd_PaymentsF"), [] { return std::make_unique<Trd_PaymentsF>(); }},
            {QStringLiteral("Trd_OwnersF"), [] { return std::make_unique<Trd_OwnersF>(); }},
            {QStringLiteral("TfrmPgOwner"), [] { return std::make_unique<TfrmPgOwner>(); }},
            // The repository questionnaires' item editors, their base shown through the first.
            {QStringLiteral("TrpzItemForm"), [] { return std::make_unique<TrpzAssetForm>(); }},
            {QStringLiteral("TrpzAssetForm"), [] { return std::make_unique<TrpzAssetForm>(); }},
            {QStringLiteral("TrpzChangeRateForm"), [] { return std::make_unique<TrpzChangeRateForm>(); }},
            {QStringLiteral("TrpzReporterForm"), [] { return std::make_unique<TrpzReporterForm>(); }},
            {QStringLiteral("TrpzClearOffMarketAgreeForm"), [] { return std::make_unique<TrpzClearOffMarketAgreeForm>(); }},
            {QStringLiteral("TrpzClearOffMarketInfoForm"), [] { return std::make_unique<TrpzClearOffMarketInfoForm>(); }},
            {QStringLiteral("TfrmDirectoryItemPGAccount"), [] { return std::make_unique<TfrmDirectoryItemPGAccount>(); }},
            {QStringLiteral("TOrder26SecurityForm"), [] { return std::make_unique<TOrder26SecurityForm>(); }},
            {QStringLiteral("TOrder653BeneficiaryForm"), [] { return std::make_unique<TOrder653BeneficiaryForm>(); }},
            {QStringLiteral("TOrder653IntermediaryForm"), [] { return std::make_unique<TOrder653IntermediaryForm>(); }},
            {QStringLiteral("TOrder653NReferedDocumentsForm"),
             [] { return std::make_unique<TOrder653NReferedDocumentsForm>(); }},
            {QStringLiteral("TChooseDeponentClientDlg"), [] { return std::make_unique<TChooseDeponentClientDlg>(); }},
            {QStringLiteral("TOrder3536OwnerForm"), [] { return std::make_unique<TOrder3536OwnerForm>(); }},
            {QStringLiteral("TfrmOrder530Param"), [] { return std::make_unique<TfrmOrder530Param>(); }},
            {QStringLiteral("TOrder94DepoAccountForm"), [] { return std::make_unique<TOrder94DepoAccountForm>(); }},
            {QStringLiteral("TOrder94DepoAccountSectionForm"),
             [] { return std::make_unique<TOrder94DepoAccountSectionForm>(); }},
            {QStringLiteral("TfrmReportView"), [] { return std::make_unique<TfrmReportView>(); }},
            {QStringLiteral("TfrmReportViewIS4A1"), [] { return std::make_unique<TfrmReportViewIS4A1>(QStringLiteral("/no-report-folder")); }},
            {QStringLiteral("TReestrReportForm"),
             [this] { return std::make_unique<TReestrReportForm>(AddRegistrarReport()); }},
            {QStringLiteral("TfrmReportGS642View"),
             [this] {
                 // A notice received without its archive: the view opens with its fields empty.
                 const int notice = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, "
                                                          "doc_status, keep_status, doc_read, user_created) values "
                                                          "(current_date, 'TAX_DISC', 'GS642-0', 'RCVD', 'WORK', 'N', "
                                                          "'N') returning doc_id"))
                                        .toInt();
                 // Opened by the id of the document just inserted. Each call of this function
                 // inserts another notice, so two calls do not share a row.
                 return std::make_unique<TfrmReportGS642View>(notice);
             }},
            {QStringLiteral("TfrmReportCA014View"), [] { return std::make_unique<TfrmReportCA014View>(0); }},
            {QStringLiteral("TTaxDisclosureForm"), [] { return std::make_unique<TTaxDisclosureForm>(); }},
            {QStringLiteral("TISOVotingDetailForm"), [] { return std::make_unique<TISOVotingDetailForm>(); }},
            {QStringLiteral("TISOAddressForm"), [] { return std::make_unique<TISOAddressForm>(); }},
            {QStringLiteral("TISORightsHolderForm"), [] { return std::make_unique<TISORightsHolderForm>(); }},
            {QStringLiteral("TISOInstructionEditor"),
             [] { return std::make_unique<TISOInstructionEditor>(TInstructionList::UnopenedList, nullptr); }},
            {QStringLiteral("TISOInstructionForm"), [] { return std::make_unique<TISOInstructionForm>(); }},
            {QStringLiteral("TISONotVotedOwnersForm"), [] { return std::make_unique<TISONotVotedOwnersForm>(); }},
            {QStringLiteral("TISOUnopenedListForm"), [] { return std::make_unique<TISOUnopenedListForm>(); }},
            {QStringLiteral("TfrmReportTables"),
             [] { return std::make_unique<TfrmReportTables>(QStringLiteral("/no-report-folder"), QStringLiteral("Отчет")); }},
            {QStringLiteral("TClientInfoF"), [] { return std::make_unique<TClientInfoF>(); }},
            {QStringLiteral("TfrmDirectoryItemBaseSomeDS"), [] { return std::make_unique<TfrmDirectoryItemBaseSomeDS>(); }},
            {QStringLiteral("TPaymentReqSec"), [] { return std::make_unique<TPaymentReqSec>(); }},
            {QStringLiteral("TPaymentReqSec2"), [] { return std::make_unique<TPaymentReqSec2>(); }},
            {QStringLiteral("TPaymentReqForm"), [] { return std::make_unique<TPaymentReqForm>(); }},
            {QStringLiteral("TPaymentReqForm2"), [] { return std::make_unique<TPaymentReqForm2>(); }},
            {QStringLiteral("TOrder18BASKCriterionForm"), [] { return std::make_unique<TOrder18BASKCriterionForm>(); }},
            {QStringLiteral("TOrder18GETSecurityForm"), [] { return std::make_unique<TOrder18GETSecurityForm>(); }},
            {QStringLiteral("TOrderEmailForm"), [] { return std::make_unique<TOrderEmailForm>(); }},
            {QStringLiteral("TOrder97ChangeRuleForm"), [] { return std::make_unique<TOrder97ChangeRuleForm>(); }},
            {QStringLiteral("TOrder97SwiftReportForm"), [] { return std::make_unique<TOrder97SwiftReportForm>(); }},
            {QStringLiteral("TOrder3536AddInfoForm"), [] { return std::make_unique<TOrder3536AddInfoForm>(); }},
            {QStringLiteral("TFkotchAccountOperationForm"), [] { return std::make_unique<TFkotchAccountOperationForm>(); }},
            {QStringLiteral("TConfirmViewForm"), [] { return std::make_unique<TConfirmViewForm>(); }},
            {QStringLiteral("TConfirmEventForm"),
             [this] {
                 // The form is given the data set itself, so it must not be a local of this
                 // lambda: that one would be gone before the dialog is shown. The data set is left
                 // without fields or rows.
                 m_messages = std::make_unique<TKVBClientDataSet>();
                 return std::make_unique<TConfirmEventForm>(*m_messages);
             }},
            {QStringLiteral("TShowGraphicDocForm"), [] { return std::make_unique<TShowGraphicDocForm>(); }},
            {QStringLiteral("TFormQuantityEdit"), [] { return std::make_unique<TFormQuantityEdit>(); }},
            {QStringLiteral("TfrmDealsInfoItem"), [] { return std::make_unique<TfrmDealsInfoItem>(); }},
            {QStringLiteral("TOrder18MARKMarkupForm"), [] { return std::make_unique<TOrder18MARKMarkupForm>(); }},
            {QStringLiteral("TOrder18MARKMarkupV2Form"), [] { return std::make_unique<TOrder18MARKMarkupV2Form>(); }},
            {QStringLiteral("TOrder18MARKMarkupV3Form"), [] { return std::make_unique<TOrder18MARKMarkupV3Form>(); }},
            {QStringLiteral("TOrder18MARKAgreementForm"), [] { return std::make_unique<TOrder18MARKAgreementForm>(); }},
            {QStringLiteral("TfrmO62_ImportDialog"),
             [] { return std::make_unique<TfrmO62_ImportDialog>(nullptr, QStringLiteral("RUB"), bptRuble); }},
            {QStringLiteral("TfrmDirectoryItemAnketa"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atJuri, 5)); }},
            {QStringLiteral("TfrmDirectoryItemAnketaI"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atPhys, 5)); }},
            {QStringLiteral("TfrmDirectoryItemAnketaIV2"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atPhys, 3)); }},
            {QStringLiteral("TfrmDirectoryItemAnketaIV3"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atPhys, 4)); }},
            {QStringLiteral("TfrmDirectoryItemAnketaIV4"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atPhys, 5)); }},
            {QStringLiteral("TfrmDirectoryItemAnketaIClr1"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atPhysClr, 4)); }},
            {QStringLiteral("TfrmDirectoryItemAnketaIClr2"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atPhysClr, 5)); }},
            {QStringLiteral("TfrmDirectoryItemAnketaJ"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atJuri, 1)); }},
            {QStringLiteral("TfrmDirectoryItemAnketaV2"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atJuri, 2)); }},
            {QStringLiteral("TfrmDirectoryItemAnketaJV2"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atJuri, 2)); }},
            {QStringLiteral("TfrmDirectoryItemAnketaJ3"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atJuri, 3)); }},
            {QStringLiteral("TfrmDirectoryItemAnketaJ4"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atJuri, 3)); }},
            {QStringLiteral("TfrmDirectoryItemAnketaJ5"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atJuri, 4)); }},
            {QStringLiteral("TfrmDirectoryItemAnketaJClr1"), [] { return std::unique_ptr<QDialog>(CreateAnketaForm(atJuriClr, 5)); }},
            {QStringLiteral("TOneOfChoiceForm"),
             [] {
                 // Filled before it is handed back, because the caller shows it at once: the
                 // variants and the prompt are then part of what is read and measured.
                 auto w = std::make_unique<TOneOfChoiceForm>();
                 w->SetVariants({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")}, 2);
                 w->SetPrompt(QStringLiteral("Выберите один из перечисленных вариантов"));
                 return w;
             }},
            {QStringLiteral("TformTabsList"), [] { return std::make_unique<TformTabsList>(); }},
            {QStringLiteral("TformTabLine"), [] { return std::make_unique<TformTabLine>(); }},
            {QStringLiteral("TAddSectionBaseForm"), [] { return std::make_unique<TAddSectionSimpleForm>(); }},
            {QStringLiteral("TAddSectionSimpleForm"), [] { return std::make_unique<TAddSectionSimpleForm>(); }},
            {QStringLiteral("TAddSectionCodeEditForm"), [] { return std::make_unique<TAddSectionCodeEditForm>(); }},
            {QStringLiteral("TfrmInputQuery"),
             [] {
                 // Another input window whose title and prompt are the caller's.
                 return std::make_unique<TfrmInputQuery>(QStringLiteral("Банковский счёт"),
                                                         QStringLiteral("Укажите номер счёта"), QString(), 20, 0, true,
                                                         QChar(), QStringLiteral("TEdit"));
             }},
            {QStringLiteral("TfrmShareholderDtlsItem"), [] { return std::make_unique<TfrmShareholderDtlsItem>(); }},
            {QStringLiteral("TfrmCustomOwnerAnketItem"), [] { return std::make_unique<TfrmCustomOwnerAnketItem>(); }},
            {QStringLiteral("TfrmOwnerAnketJItem"), [] { return std::make_unique<TfrmOwnerAnketJItem>(); }},
            {QStringLiteral("TfrmOwnerAnketIItem"), [] { return std::make_unique<TfrmOwnerAnketIItem>(); }},
            {QStringLiteral("TfrmReminder"), [] { return std::make_unique<TfrmReminder>(); }},
            {QStringLiteral("TfrmDirectoryItemContrAccounts"),
             [] { return std::make_unique<TfrmDirectoryItemContrAccounts>(); }},
            {QStringLiteral("TfrmDirectoryItemPayOrderAccount"),
             [] { return std::make_unique<TfrmDirectoryItemPayOrderAccount>(); }},
            {QStringLiteral("TfrmDirectoryItemContragentForm"),
             [] { return std::make_unique<TfrmDirectoryItemContragentForm>(); }},
            {QStringLiteral("TfrmDirectoryItemContragentId"),
             [] { return std::make_unique<TfrmDirectoryItemContragentId>(); }},
            {QStringLiteral("TfrmAccountItem"), [] { return std::make_unique<TfrmAccountItem>(); }},
            {QStringLiteral("TfrmDirectoryItemDeponent"), [] { return std::make_unique<TfrmDirectoryItemDeponent>(); }},
            {QStringLiteral("TfrmDirectoryItemAccount"), [] { return std::make_unique<TfrmDirectoryItemAccount>(); }},
            {QStringLiteral("TfrmDirectoryItemSection"), [] { return std::make_unique<TfrmDirectoryItemSection>(); }},
            {QStringLiteral("TfrmDirectoryItemSubSection"), [] { return std::make_unique<TfrmDirectoryItemSubSection>(); }},
            {QStringLiteral("TfrmTaxExemptionItem"), [] { return std::make_unique<TfrmTaxExemptionItem>(); }},
            {QStringLiteral("TfrmFacialAccounts"), [] { return std::make_unique<TfrmFacialAccounts>(); }},
            {QStringLiteral("TfrmEditDoverParam"), [] { return std::make_unique<TfrmEditDoverParam>(); }},
            {QStringLiteral("TfrmOwnerListItem"), [] { return std::make_unique<TfrmOwnerListItem>(); }},
            {QStringLiteral("TInfoListForm"),
             [] {
                 // The window takes its title and message through setters after it is made. The
                 // message is one long sentence without a line break, so the window has to find
                 // room for it by itself.
                 auto w = std::make_unique<TInfoListForm>();
                 w->setWindowTitle(QStringLiteral("Поиск клиента по КД"));
                 w->SetMessageText(QStringLiteral("Перечень корпоративных действий, в зарегистрированных списках "
                                                  "которых участвует данный клиент"));
                 return w;
             }},
            {QStringLiteral("TfrmDirectoryItemTransform"), [] { return std::make_unique<TfrmDirectoryItemTransform>(); }},
            {QStringLiteral("TfrmDirectoryItemRegion"), [] { return std::make_unique<TfrmDirectoryItemRegion>(); }},
            {QStringLiteral("TfrmDirectoryItemSubDeponent"), [] { return std::make_unique<TfrmDirectoryItemSubDeponent>(); }},
            {QStringLiteral("TfrmDirectoryItemSecurity"), [] { return std::make_unique<TfrmDirectoryItemSecurity>(); }},
            {QStringLiteral("TfrmDirectoryItemRegistrator"), [] { return std::make_unique<TfrmDirectoryItemRegistrator>(); }},
            {QStringLiteral("TfrmDirectoryTaDetailDoc"), [] { return std::make_unique<TfrmDirectoryTaDetailDoc>(); }},
            {QStringLiteral("TfrmDirectoryItemIssuers"), [] { return std::make_unique<TfrmDirectoryItemIssuers>(); }},
            {QStringLiteral("TfrmDirectoryItemTrztContrF"), [] { return std::make_unique<TfrmDirectoryItemTrztContrF>(); }},
            {QStringLiteral("TfrmDirectoryItemTrztContragents"),
             [this] {
                 // Built over the test's database and kept in a member because the dialog gets it
                 // by dereferencing the pointer. TearDown() releases it before the database goes.
                 m_tranzitContragents = std::make_unique<TDBTranzitContragents>(db());
                 return std::make_unique<TfrmDirectoryItemTrztContragents>(*m_tranzitContragents);
             }},
            {QStringLiteral("TfrmDirectoryItemBankProp"), [] { return std::make_unique<TfrmDirectoryItemBankProp>(); }},
            {QStringLiteral("TfrmDirectoryItemBankPropKVB"), [] { return std::make_unique<TfrmDirectoryItemBankPropKVB>(); }},
            {QStringLiteral("TfrmDirectoryItemCurrency"), [] { return std::make_unique<TfrmDirectoryItemCurrency>(); }},
            {QStringLiteral("TfrmDirectoryItemCountry"), [] { return std::make_unique<TfrmDirectoryItemCountry>(); }},
            {QStringLiteral("TfrmDirectoryItemBaseName"), [] { return std::make_unique<TfrmDirectoryItemBaseName>(); }},
            {QStringLiteral("TfrmDirectoryItemPeriod"), [] { return std::make_unique<TfrmDirectoryItemPeriod>(); }},
            {QStringLiteral("TfrmDirectoryItemDistributionCenter"),
             [] { return std::make_unique<TfrmDirectoryItemDistributionCenter>(); }},
            {QStringLiteral("TfrmDirectoryItemRpzClients"), [] { return std::make_unique<TfrmDirectoryItemRpzClients>(); }},
            {QStringLiteral("TfrmDirectoryIntermediary"), [] { return std::make_unique<TfrmDirectoryIntermediary>(); }},
            {QStringLiteral("TDialogSelectTypePerson"), [] { return std::make_unique<TDialogSelectTypePerson>(); }},
            {QStringLiteral("TfrmNewFileDoc"), [] { return std::make_unique<TfrmNewFileDoc>(nullptr); }},
            {QStringLiteral("TfrmTransformationDialog"),
             [this] {
                 // Loaded for transit documents before the dialog is constructed on it, and kept
                 // in the member for as long as the dialog is open.
                 m_transforms = std::make_unique<TTransformationChoice>();
                 m_transforms->Load(QStringLiteral("TRANZIT"));
                 return std::make_unique<TfrmTransformationDialog>(nullptr, *m_transforms);
             }},
            {QStringLiteral("TfrmBaseNewTranzit"), [] { return std::make_unique<TfrmNewFMQDoc>(nullptr); }},
            {QStringLiteral("TfrmNewFMQDoc"),
             [] {
                 // The entry for TfrmBaseNewTranzit makes this same class without setting a type.
                 // Here the type is set before the showing, so the window is checked in both
                 // states.
                 auto w = std::make_unique<TfrmNewFMQDoc>(nullptr);
                 w->SetTranzitType(ttFMQ);
                 return w;
             }},
            {QStringLiteral("TfrmNewTranzit"),
             [] {
                 // The type is set on the finished window and before it is shown, as for
                 // TfrmNewFMQDoc.
                 auto w = std::make_unique<TfrmNewTranzit>(nullptr);
                 w->SetTranzitType(ttTranzitFile);
                 return w;
             }},
            {QStringLiteral("TfrmExtDialog"),
             [longText] {
                 // The checks pass over hidden controls, so the window is taken with its details
                 // shown; otherwise that part could be cut or untranslated without a report.
                 auto w = std::make_unique<TfrmExtDialog>();
                 w->ShowDetails(true);
                 return w;
             }},
            {QStringLiteral("TLogViewerForm"),
             [longText] {
                 // One long line is logged before the showing, so that the window is measured with
                 // contents.
                 auto w = std::make_unique<TLogViewerForm>();
                 w->LogStr(longText, true);
                 return w;
             }},
            {QStringLiteral("TfrmSystemMessages"), [] { return std::make_unique<TfrmSystemMessages>(); }},
            {QStringLiteral("TfrmAdmActionsDlg"), [] { return std::make_unique<TfrmAdmActionsDlg>(); }},
            {QStringLiteral("TChangePrintFormForm"), [] { return std::make_unique<TChangePrintFormForm>(); }},
            {QStringLiteral("TLockListForm"), [] { return std::make_unique<TLockListForm>(); }},
            {QStringLiteral("TShrinkDBFrm"), [] { return std::make_unique<TShrinkDBFrm>(); }},
            {QStringLiteral("TfrmDialogArhToHDD"), [] { return std::make_unique<TfrmDialogArhToHDD>(dfmFileToBD); }},
            {QStringLiteral("TfrmCryptoSessions"), [] { return std::make_unique<TfrmCryptoSessions>(FacadeCryptoSessions()); }},
            {QStringLiteral("TfrmPropertyCryptoServDialog"), [] { return std::make_unique<TfrmPropertyCryptoServDialog>(); }},
            {QStringLiteral("TChangeColorsForm"), [] { return std::make_unique<TChangeColorsForm>(QStringList()); }},
            {QStringLiteral("TfrmPropertyDBDialog"), [] { return std::make_unique<TfrmPropertyDBDialog>(); }},
            {QStringLiteral("TGlobalMailPropForm"), [] { return std::make_unique<TGlobalMailPropForm>(mtPOP3SMTP, TMailChannels{}); }},
            {QStringLiteral("TGlobalPropsForm"), [] { return std::make_unique<TGlobalPropsForm>(kAllSettingsPages, spGeneral, true); }},
            {QStringLiteral("TTalvJointInfoForm"), [] { return std::make_unique<TTalvJointInfoForm>(); }},
            {QStringLiteral("TZeltAboutForm"), [] { return std::make_unique<TZeltAboutForm>(); }},
            {QStringLiteral("TfrmCounterProps"), [] { return std::make_unique<TfrmCounterProps>(TCounterProps{}); }},
            {QStringLiteral("TfrmSystemMessage"),
             [this] {
                 // The dialog works on the query of this list, so the list is refreshed first and
                 // kept in a member while the dialog is open. The period is one fixed day, which
                 // keeps the result independent of the day the test runs.
                 m_messageList = std::make_unique<TSystemMessageList>(db());
                 m_messageList->Refresh(QDate(2024, 3, 10), QDate(2024, 3, 10), false);
                 return std::make_unique<TfrmSystemMessage>(m_messageList->Query());
             }},
            {QStringLiteral("TSendDocsForm"), [] { return std::make_unique<TSendDocsForm>(); }},
            {QStringLiteral("TApplyUpdateForm"), [] { return std::make_unique<TApplyUpdateForm>(); }},
            {QStringLiteral("TOnlineInfoForm"), [] { return std::make_unique<TfRemainsSecurity>(); }},
            {QStringLiteral("TfRemainsSecurity"), [] { return std::make_unique<TfRemainsSecurity>(); }},
            {QStringLiteral("TFInfoAsetsRepo"), [] { return std::make_unique<TFInfoAsetsRepo>(); }},
            {QStringLiteral("TfrmGetDepoClients"), [] { return std::make_unique<TfrmGetDepoClients>(); }},
            {QStringLiteral("TfrmUserList"), [] { return std::make_unique<TfrmUserList>(); }},
            {QStringLiteral("TfrmEditUser"),
             [] {
                 auto w = std::make_unique<TfrmEditUser>();
                 w->SetUserID(-1);
                 return w;
             }},
            {QStringLiteral("TGroupListForm"), [] { return std::make_unique<TGroupListForm>(); }},
            {QStringLiteral("TfrmEditGroup"),
             [] {
                 auto w = std::make_unique<TfrmEditGroup>();
                 w->SetGroupID(-1);
                 return w;
             }},
            {QStringLiteral("TfrmPermissions"), [] { return std::make_unique<TfrmPermissions>(); }},
            {QStringLiteral("TDocTypesTuneForm"),
             [this] {
                 // The model has to be opened and given a subject before the dialog is built on
                 // it. The member keeps it alive while the dialog uses it.
                 m_rights = std::make_unique<TPermissionsModel>();
                 m_rights->Open();
                 m_rights->SelectSubject(0);
                 // Takes a category that the database really has instead of a number written here.
                 // On an empty table min() gives null, which toInt() turns into 0.
                 const int category =
                     Scalar(QStringLiteral("select min(doc_category_id) from doc_category_doc_type_codes")).toInt();
                 // Gets the model by dereferencing the member, not a copy made here, so m_rights
                 // must not be released while the dialog is open.
                 return std::make_unique<TDocTypesTuneForm>(*m_rights, category, false);
             }},
            {QStringLiteral("TfrmLogo"), [] { return std::make_unique<TfrmLogo>(); }},
            {QStringLiteral("TfrmHTMLPreview"), [] { return std::make_unique<TfrmHTMLPreview>(); }},
            {QStringLiteral("TPageSetupDialog"), [] { return std::make_unique<TPageSetupDialog>(); }},
            {QStringLiteral("TFilterForm"),
             [] {
                 // Names a field before the showing, so the window is measured with a Russian
                 // field name in place.
                 auto w = std::make_unique<TFilterForm>();
                 w->DisplayFilteredFieldName(QStringLiteral("Наименование получателя"));
                 return w;
             }},
            {QStringLiteral("TFilterExForm"), [] { return std::make_unique<TFilterExForm>(); }},
            {QStringLiteral("TAbstract_Form"), [] { return std::make_unique<TAbstract_Form>(); }},
            {QStringLiteral("TfrmEditOrder"), [] { return std::make_unique<TfrmEditOrder>(); }},
            {QStringLiteral("TfrmMessageDialogYesNoToAll"),
             [longText] {
                 // The long text goes in before the showing: the size the window takes for its
                 // message is what the check is about.
                 auto w = std::make_unique<TfrmMessageDialogYesNoToAll>();
                 w->SetTextMessage(longText);
                 return w;
             }},
            {QStringLiteral("Tfrm_SelectCode"), [] { return std::make_unique<Tfrm_SelectCode>(); }},
            {QStringLiteral("TfrmFindField"),
             [this] {
                 // The window is made for a grid, and an empty one without a model is enough to
                 // open it. The grid has no parent widget, so the member owns it, and it is not
                 // shown itself.
                 m_grid = std::make_unique<QTableView>();
                 return std::make_unique<TfrmFindField>(*m_grid);
             }},
            {QStringLiteral("TfrmDataSetStruct"),
             [this] {
                 // A data set with a single text field and no rows, the least that gives the
                 // window a structure to show.
                 m_rows = std::make_unique<TKVBClientDataSet>();
                 TFieldDef code;
                 code.name = QStringLiteral("code");
                 code.type = ftString;
                 code.size = 12;
                 // The definition is added before CreateDataSet(), since the data set is created
                 // from the definitions it holds at that moment.
                 m_rows->FieldDefs().push_back(code);
                 m_rows->CreateDataSet();
                 // The window is given the data set owned by the member, so it stays valid after
                 // the lambda has returned.
                 return std::make_unique<TfrmDataSetStruct>(*m_rows);
             }},
            {QStringLiteral("TfrmTranzitAgreementHistory"),
             [this] {
                 // Again a data set with one field and no rows, kept in a member of its own, so
                 // that no other factory replaces it.
                 m_agreement = std::make_unique<TKVBClientDataSet>();
                 TFieldDef id;
                 id.name = QStringLiteral("doc_id");
                 id.type = ftInteger;
                 m_agreement->FieldDefs().push_back(id);
                 m_agreement->CreateDataSet();
                 // The title is the caller's, so it is given in Russian and in full length.
                 return std::make_unique<TfrmTranzitAgreementHistory>(*m_agreement,
                                                                      QStringLiteral("Содержание договора - основания"));
             }},
            {QStringLiteral("TfrmO62SelectFrom4RESTR08List"),
             [this] {
                 // The header data set has the one field issuer_code and no rows: the window is
                 // opened here without an issuer.
                 m_restr08Header = std::make_unique<TKVBClientDataSet>();
                 TFieldDef issuer;
                 issuer.name = QStringLiteral("issuer_code");
                 issuer.type = ftString;
                 issuer.size = 12;
                 m_restr08Header->FieldDefs().push_back(issuer);
                 m_restr08Header->CreateDataSet();
                 return std::make_unique<TfrmO62SelectFrom4RESTR08List>(nullptr, *m_restr08Header);
             }},
            {QStringLiteral("TfrmO62_OwnerList"),
             [this] {
                 // The editor works on the current owner list: the empty new
                 // list of a registrar's transit document.
                 const int docId =
                     Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                           "keep_status, doc_read, user_created) values (timestamp '2026-12-01 "
                                           "10:00:00', 'TRANZIT', '1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                         .toInt();
                 // Follows the insert into documents because it needs the id returned there. The
                 // value that comes back is not used; the row itself is what matters, and it must
                 // exist before the TDBOrder62 below is built on the document.
                 Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                       "delivery_timed_out) values (%1, 'Y', 'N', 'N', 'N') returning tranzit_doc_id")
                            .arg(docId));
                 // Owned by the fixture because SetCurrentDBOrder62() receives a plain pointer to
                 // it.
                 m_ownerList = std::make_unique<TDBOrder62>(docId);
                 // Set before the list becomes the current one, so that the editor meets a list
                 // that is already marked as new.
                 m_ownerList->SetDestination(o62dNew);
                 SetCurrentDBOrder62(m_ownerList.get());
                 // The editor takes no list as an argument. It depends on SetCurrentDBOrder62()
                 // having been called just before, so these two lines must not change places.
                 return std::make_unique<TfrmO62_OwnerList>();
             }},
            {QStringLiteral("TfrmO62BaseClientDialog"),
             [this] {
                 // The dialog gets no list through its arguments, so the current one has to be set
                 // first.
                 OpenClientList();
                 return std::make_unique<TfrmO62SelectFromRegisteredList>(nullptr, false, -1, QString());
             }},
            {QStringLiteral("TfrmO62SelectFromDirectory"),
             [this] {
                 // Each of these functions sets the current list for itself. None relies on what
                 // an earlier dialog left behind, so they work in whatever order the map gives
                 // them.
                 OpenClientList();
                 return std::make_unique<TfrmO62SelectFromDirectory>(cdtChangeAllData, false);
             }},
            {QStringLiteral("TfrmO62SelectFromRegisteredList"),
             [this] {
                 // Makes the same window as the entry for TfrmO62BaseClientDialog: the base has
                 // its own name in the table but is shown through this class.
                 OpenClientList();
                 return std::make_unique<TfrmO62SelectFromRegisteredList>(nullptr, false, -1, QString());
             }},
            {QStringLiteral("TdlgWarningEditArm"), [] { return std::make_unique<TdlgWarningEditArm>(); }},
            {QStringLiteral("TfrmViewTable"), [] { return std::make_unique<TfrmViewTable>(); }},
            {QStringLiteral("TfrmDirectory"),
             [] {
                 // The type is set before the showing, so the window comes up as the directory of
                 // deponents. Other directories are looked at by the test of column captions
                 // below.
                 auto w = std::make_unique<TfrmDirectory>();
                 w->SetDirectoryType(dtDeponents);
                 return w;
             }},
            {QStringLiteral("TImportRTSF"), [] { return std::make_unique<TImportRTSF>(); }},
            {QStringLiteral("TKeyPasswordDialog"),
             [] { return std::make_unique<TKeyPasswordDialog>(QStringLiteral("Введите пароль закрытого ключа\r«Иванов И.И.»")); }},
            {QStringLiteral("TfrmRovuriroCertList"), [] { return std::make_unique<TfrmRovuriroCertList>(); }},
            {QStringLiteral("TLdapPingStatusForm"), [] { return std::make_unique<TLdapPingStatusForm>(); }},
        };
    }

    // Owner of the query that TfrmSystemMessage is made on. Like the members below, it is filled
    // by its function in Dialogs(), is empty until then, and is replaced if that function is
    // called again.
    std::unique_ptr<TSystemMessageList> m_messageList;
    // Lent to TfrmDirectoryItemTrztContragents; tied to db(), so it is released before the base
    // TearDown().
    std::unique_ptr<TDBTranzitContragents> m_tranzitContragents;
    // The grid TfrmFindField is opened for.
    std::unique_ptr<QTableView> m_grid;
    // The data set whose structure TfrmDataSetStruct shows.
    std::unique_ptr<TKVBClientDataSet> m_rows;
    // Lent to TConfirmEventForm, without fields.
    std::unique_ptr<TKVBClientDataSet> m_messages;
    // Lent to TfrmTranzitAgreementHistory.
    std::unique_ptr<TKVBClientDataSet> m_agreement;
    // Lent to TfrmO62SelectFrom4RESTR08List.
    std::unique_ptr<TKVBClientDataSet> m_restr08Header;
    // The current order 62 while TfrmO62_OwnerList is open. It shares the one place of the current
    // list with m_clientList, and whichever was set last is in force.
    std::unique_ptr<TDBOrder62> m_ownerList;
    // An order 62 with one owner in its list, current for the client dialogs.
    void OpenClientList()
    {
        // The rows are inserted once in a test, and the functions for the client dialogs then
        // share the same list. Without the condition each of them would add another order to the
        // database.
        if (!m_clientList) {
            const int docId =
                Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                      "doc_read, user_created) values (timestamp '2026-12-01 10:00:00', 'ORDER', '2', "
                                      "'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                    .toInt();
            // The row of the order itself, under the id of the document inserted above, so it has
            // to come second.
            Scalar(QStringLiteral("insert into ol_order62 (doc_id) values (%1) returning doc_id").arg(docId));
            // The id is worked out in the statement as the greatest one plus one: 42 after 41, and
            // 1 in an empty table, where max() is null and coalesce() makes it 0. This holds as
            // long as nobody else inserts at the same moment.
            const int list = Scalar(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, "
                                                   "register_list_category) values ((select coalesce(max(ol_register_id), "
                                                   "0) + 1 from ol_register_list), %1, 'ADD') returning ol_register_id")
                                        .arg(docId))
                                 .toInt();
            // The owner is tied to the list by the register id returned above. Its own id is
            // worked out in the same way, as the greatest plus one.
            Scalar(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category, "
                                  "shareholder_code, sh_dtl_code, account_type, account_code, name, short_name) values "
                                  "((select coalesce(max(ol_shareholder_id), 0) + 1 from ol_shareholders), %1, 'ADD', "
                                  "'K1', 'K1', '01', 'A1', 'Держатель', 'Держатель') returning ol_shareholder_id")
                       .arg(list));
            // Built last, when the document, the order, the list and its owner are already in the
            // database.
            m_clientList = std::make_unique<TDBOrder62>(docId);
        }
        // Stands outside the condition on purpose: the function for TfrmO62_OwnerList may have
        // made its own list current since the rows were inserted, and the client dialogs need this
        // one back.
        SetCurrentDBOrder62(m_clientList.get());
    }
    // Made by OpenClientList() at its first call and kept until TearDown(), where the current
    // pointer is cleared before it goes.
    std::unique_ptr<TDBOrder62> m_clientList;
    // A registrar's report received with a small archive of its tables; its id.
    int AddRegistrarReport()
    {
        // Holds the tables until they are packed. What the caller needs later is in the database,
        // so nothing depends on this folder after the return.
        const TempDir folder;
        // A field is described as name, type letter, length and decimals: C for text, N and F for
        // numbers, D for a date. "QUANTITY;F;20;4" is a number of 20 places, 4 of them decimals. A
        // DBF field name has at most ten characters, which is why the names are cut short.
        WriteDbf(folder.path(), "issues.dbf",
                 {"ISSUER_C;C;12;0", "ISSUER_N;C;40;0", "COD_STOCK;C;12;0", "SECURITY_C;C;12;0", "REG_NUM;C;20;0"},
                 {{"ISS01", "АО Эмитент", "S-A", "RU000A", "1-01-00001-A"}}, true);
        // One owner, with the id 1 and the account ACC1. The holdings written next refer to both
        // values.
        WriteDbf(folder.path(), "owners.dbf",
                 {"OWNER_ID;N;10;0", "CLIENT_ID;C;12;0", "NAME;C;40;0", "DEPO_ACC_C;C;12;0", "ADR_REG;C;40;0",
                  "AOI;N;15;0", "API;N;15;0"},
                 {{1, "C1", "Иванов Иван Иванович", "ACC1", "Москва", 10, 0}}, true);
        // The row that joins the tables: owner 1 with account ACC1 holds 100 of the security S-A,
        // the COD_STOCK of issues.dbf. If one of these values is changed, its partner has to be
        // changed too, or the holding points to nothing.
        WriteDbf(folder.path(), "issquant.dbf",
                 {"OWNER_ID;N;10;0", "DEPO_ACC_C;C;12;0", "COD_STOCK;C;12;0", "QUANTITY;F;20;4"},
                 {{1, "ACC1", "S-A", 100}}, true);
        // One row that stands by itself: its values do not occur in the other tables.
        WriteDbf(folder.path(), "base_iss.dbf",
                 {"BASE_ISS_C;C;12;0", "BASE_ISS_N;C;40;0", "BASE_SEC_C;C;12;0", "WITHDROW_S;C;1;0"},
                 {{"BISS", "ПАО База", "RU00BASE", "Y"}}, true);
        // A single row with a fixed date, so the report does not change with the day of the run.
        WriteDbf(folder.path(), "ord_info.dbf", {"REG_NO;C;20;0", "REG_DATE;D;8;0"}, {{"R-77", QDate(2026, 12, 9)}},
                 true);
        // A folder of its own, so that the archive is not written among the files being packed
        // into it.
        const TempDir zip;
        ZipFolder(folder.path(), zip.file("r.zip"));
        // The document comes first because the link below needs its id.
        const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                              "keep_status, doc_read, user_created) values (current_date, 'RESTREP', "
                                              "'RR-1', 'RCVD', 'WORK', 'N', 'N') returning doc_id"))
                            .toInt();
        // The archive goes into the statement as hexadecimal text, and decode() turns it back into
        // bytes: a ZIP file starts with the bytes "PK", written here as 504b. Hexadecimal text has
        // no quotes or percent signs, so it upsets neither the SQL literal nor arg(). The name
        // stored is the one given here, not that of the file on disk.
        const int file = Scalar(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) values "
                                               "('resrep.zip', 'ZIP', decode('%1', 'hex'), 'N') returning file_id")
                                    .arg(QString::fromLatin1(FileBytes(zip.file("r.zip")).toHex())))
                             .toInt();
        // Ties the archive to the document. It needs both ids, so it comes last; without it the
        // two rows would have nothing to do with each other.
        Scalar(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'DOC_BINARY') "
                              "returning doc_id")
                   .arg(doc)
                   .arg(file));
        // The id of the document, not of the file: TReestrReportForm is opened by it.
        return doc;
    }
    // The choice of transformations that TfrmTransformationDialog is made on.
    std::unique_ptr<TTransformationChoice> m_transforms;
    // The rights model that TDocTypesTuneForm is made on.
    std::unique_ptr<TPermissionsModel> m_rights;

private:
    // The connections the counter list works through. TearDown() also reads from it whether
    // SetUp() got as far as asking for that list.
    std::unique_ptr<TConnectionCollection> m_counterConnections;
};

// Keeps the table complete: a new dialog class in a header fails here until it gets an entry in
// Dialogs(), and through that entry it comes under the checks of the next test. The comparison
// goes one way, so an entry whose class the scan does not find is no failure.
TEST_F(DialogCaptionsTest, TheTableHoldsEveryDialogClassOfTheSources)
{
    // Just the names are taken from the table. Its functions are not called, so no dialog is made
    // in this test.
    QSet<QString> listed;
    for (const auto& entry : Dialogs())
        listed.insert(entry.first);
    // Read from the headers at run time, so the sources have to be present where the test runs.
    const QSet<QString> found = DialogClassesInSources();
    // If the scan found nothing, because of a wrong directory for instance, the loop below would
    // have nothing to check and the test would pass. Asking for one class that must be there
    // prevents it.
    ASSERT_TRUE(found.contains(QStringLiteral("TfrmNewOrder"))) << "the scan reaches classes derived twice";
    // An EXPECT inside the loop, so one run names each class that is absent from the table and not
    // just the first.
    for (const QString& name : found)
        EXPECT_TRUE(listed.contains(name))
            << name.toStdString() << " is a dialog the table does not show";
}

// Takes the dialogs of the table in the order of their names, one at a time: make, show, wait,
// check, hide. The checks are EXPECTs, so a fault in one dialog does not keep the others from
// being looked at.
TEST_F(DialogCaptionsTest, EveryDialogSpeaksRussianAndShowsItsWholeContents)
{
    for (const auto& [name, make] : Dialogs()) {
        // Lives for one round of the loop. It is destroyed before the next one is made, while what
        // it was lent stays in the fixture.
        std::unique_ptr<QDialog> dialog = make();
        // Has to come before the checks: ClippedControls sees only visible controls, and a layout
        // gives its final sizes when the window is shown.
        dialog->show();
        // Stops the whole test, unlike the checks below, because sizes measured in a window that
        // has not come up would mean nothing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << name.toStdString();
        // Lets posted events, such as requests to lay out again, be handled before sizes are read;
        // otherwise a control could be measured at a size it is about to lose.
        QApplication::processEvents();
        // Compared as text and not just for emptiness, so that a failure prints the class of the
        // control and the caption, as in QPushButton "Cancel".
        EXPECT_EQ(EnglishCaptions(*dialog).join(QStringLiteral("; ")), QString()) << name.toStdString();
        // Kept in a variable because it is needed twice, for the condition and for the message.
        const QStringList clipped = ClippedControls(*dialog);
        EXPECT_TRUE(clipped.isEmpty()) << name.toStdString() << ": " << clipped.join(QStringLiteral("; ")).toStdString();
        // ClippedControls looks at labels, buttons and column captions. The layout's own least
        // size takes in the remaining widgets, such as edits and lists. A dialog without a top
        // layout has no such figure and is left to the first check.
        if (const QLayout* layout = dialog->layout()) {
            // With wrapped text the height needed depends on the width: a layout may do with 150
            // at its widest and need 200 at the dialog's 400, so a dialog of 400 by 180 has to
            // fail. Where height does not depend on width, the least size is enough.
            EXPECT_GE(dialog->height(), layout->hasHeightForWidth() ? layout->totalHeightForWidth(dialog->width())
                                                                   : layout->totalMinimumSize().height())
                << name.toStdString();
            // The width has no such dependence and is compared with the least size directly.
            EXPECT_GE(dialog->width(), layout->totalMinimumSize().width()) << name.toStdString();
        }
        dialog->hide();
    }
}

// The windows whose columns a new user found cut, each as it first shows: no
// caption is cut. Their pictures go where ZELT_TEST_PICTURES names.
TEST_F(DialogCaptionsTest, TheDirectoriesAndTheSendWindowShowTheirColumnCaptionsWhole)
{
    // Falls back to the temporary directory. A folder named in the variable must exist already,
    // since saving a picture does not create it.
    const QString folder = qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath());
    // Makes a directory window of the given type. The type is set before the window is returned,
    // as the columns have to be there at the first showing.
    const auto directory = [](TDirectoryType type) {
        auto w = std::make_unique<TfrmDirectory>();
        w->SetDirectoryType(type);
        return std::unique_ptr<QDialog>(std::move(w));
    };
    // Pairs the name of the picture with the function that makes the window. The functions are
    // called in the loop below, while the lambda they refer to is still in scope.
    const std::pair<const char*, std::function<std::unique_ptr<QDialog>()>> windows[] = {
        {"send-window", [] { return std::unique_ptr<QDialog>(std::make_unique<TSendDocsForm>()); }},
        {"directory-currencies", [&] { return directory(dtCurrencies); }},
        {"directory-securities", [&] { return directory(dtSecurities); }},
        {"permissions", [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmPermissions>()); }},
    };
    for (const auto& [picture, make] : windows) {
        std::unique_ptr<QDialog> dialog = make();
        dialog->show();
        // As in the test of all dialogs, a window that does not come up ends the test, because its
        // columns cannot be judged.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << picture;
        // The columns get their widths while pending events are handled, so this precedes the
        // check and the picture.
        QApplication::processEvents();
        // The same check as for the dialogs, so besides the column captions the labels and buttons
        // are covered too.
        const QStringList clipped = ClippedControls(*dialog);
        EXPECT_TRUE(clipped.isEmpty()) << picture << ": " << clipped.join(QStringLiteral("; ")).toStdString();
        // The picture is written even if captions were cut, since the check before it does not
        // stop the test; that is when it is most useful. "send-window" becomes send-window.png in
        // the folder. A picture that cannot be saved is a failure.
        EXPECT_TRUE(dialog->grab().save(folder + QStringLiteral("/%1.png").arg(QLatin1String(picture)))) << picture;
        dialog->hide();
    }
}

// The file dialogs as the programs open them, Qt's own and not the desktop's.
TEST_F(DialogCaptionsTest, TheFileDialogsSpeakRussian)
{
    QFileDialog open(nullptr, QString(), QDir::tempPath(), QStringLiteral("Файлы XML (*.xml)"));
    // Must be set before the dialog is shown. A dialog of the desktop has no Qt buttons or labels
    // inside, so there would be nothing to search for captions.
    open.setOption(QFileDialog::DontUseNativeDialog);
    // Taken from the program's own function, so the folder dialog is checked with the options the
    // program gives it.
    const std::unique_ptr<QFileDialog> folder = CreateFolderDialog(nullptr, QDir::tempPath());
    // Plain pointers to two dialogs with different owners, one on the stack and one in a
    // unique_ptr; both outlive the loop.
    for (QFileDialog* dialog : {&open, folder.get()}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // Reads the buttons and labels visible now. The size of the controls is not checked here.
        EXPECT_EQ(EnglishCaptions(*dialog).join(QStringLiteral("; ")), QString());
        dialog->hide();
    }
    // The labels a hidden part of the dialog may show later, too.
    static const QRegularExpression cyrillic(QStringLiteral("[А-яЁё]"));
    // Asks for a Cyrillic letter instead of the absence of Latin ones, because an empty label
    // would pass the latter. The pattern names Ё and ё apart, as they lie outside the range from А
    // to я.
    for (QFileDialog::DialogLabel label :
         {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType, QFileDialog::Accept, QFileDialog::Reject})
        EXPECT_TRUE(open.labelText(label).contains(cyrillic)) << open.labelText(label).toStdString();

    // What the list shows of a folder and a file: their sizes, kinds and dates.
    QTemporaryDir dir;
    // The folder is new and empty, so the number of rows expected below is known: one folder and
    // one file.
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Входящие")));
    QFile xml(dir.filePath(QStringLiteral("Поручение.xml")));
    // An ASSERT, since without the file the list would have one row and the wait below would run
    // to its end for nothing.
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write("<?xml version=\"1.0\"?><a/>");
    // Closed before the dialog is made, so that the size it reads from the disk is the final one.
    xml.close();
    QFileDialog files(nullptr, QString(), dir.path());
    files.setOption(QFileDialog::DontUseNativeDialog);
    // The detailed view is the one with columns for size, kind and date; the plain list shows
    // names alone.
    files.setViewMode(QFileDialog::Detail);
    files.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&files));
    // "treeView" is the object name Qt itself gives to the detailed list. It is no part of the
    // documented interface, so a null is met by the ASSERT that follows and not by a crash.
    const auto* list = files.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(list);
    // Qt's own delegate would draw the model's texts as they are. This makes sure that the
    // program's delegate is in its place, for the cells below are read the way it is meant to show
    // them.
    EXPECT_TRUE(dynamic_cast<TFileListDelegate*>(list->itemDelegate())) << "the lists are drawn in Russian";
    // The file system model reads the folder in the background, so the rows arrive some time after
    // the showing. qWait() keeps events running to let them in. It gives up after 100 waits of 20
    // ms, about two seconds.
    for (int i = 0; i < 100 && list->model()->rowCount(list->rootIndex()) < 2; ++i)
        QTest::qWait(20);
    // Exactly two, and fatal: with fewer rows the loop below would read invalid cells, which give
    // empty texts and pass.
    ASSERT_EQ(list->model()->rowCount(list->rootIndex()), 2);
    // The same rule as in EnglishCaptions: a Latin word with a lowercase letter is untranslated,
    // capitals pass.
    static const QRegularExpression english(QStringLiteral("[A-Za-z]*[a-z][A-Za-z]*"));
    // Column 0 is left out because it holds the name, and the "xml" in "Поручение.xml" would match
    // the pattern. The kind, size and date in the other columns are what has to be translated.
    for (int row = 0; row < 2; ++row)
        for (int column = 1; column < list->model()->columnCount(list->rootIndex()); ++column) {
            // The root index is the folder shown. Without it as the parent, the row would be
            // counted from the top of the file system.
            const QModelIndex cell = list->model()->index(row, column, list->rootIndex());
            // The program's text is taken where there is one, and otherwise the model's own, so a
            // cell that was left without a translation is judged by what Qt supplies.
            const QString shown = FileListText(cell).value_or(cell.data().toString());
            // Prints the text found, for the row and the column alone would not tell which word is
            // untranslated.
            EXPECT_FALSE(shown.contains(english)) << shown.toStdString();
        }
    // A fixed size, so that pictures from different runs can be compared. It comes after the
    // checks, which do not depend on it.
    files.resize(760, 420);
    // Lets the new size take effect in the layout before the picture is taken.
    QApplication::processEvents();
    // Unlike the pictures of the windows above, this one is an extra: whether it was saved is not
    // checked.
    files.grab().save(qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath()) + QStringLiteral("/file-dialog.png"));
    files.hide();
}

} // namespace
