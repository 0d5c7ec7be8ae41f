/*
 * Lists the tickets received for one transit document and shows the selected one as a formatted
 * preview. The page holds no body row: opening passes the transit id to the list, which runs its
 * own read-only query, and saving, cancelling and the modified test have nothing to do. The page
 * and its list share one grid layout, loaded on opening and saved on closing.
 */
#include "pages/transit/fatca/FatcaTicketsPage.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/ProgressService.h"
#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/XmlPreviews.h"
#include "documents/rows/DocumentRows.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FilteredGrid.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

QWidget* MakeTicketList_FatcaTickets(QWidget* parent)
{
    return new TTranzitTicketFatcaListFrame(parent);
}

const TPanelDesc kPanels_FatcaTickets[] = {
    {.name = "pnTickets", .kind = TPanelKind::Column, .order = 10},
};

const TFieldDesc kFields_FatcaTickets[] = {
    {.name = "frmTickets", .kind = TFieldKind::Frame, .panel = "pnTickets", .order = 10,
     .make = MakeTicketList_FatcaTickets, .stretch = true},
};

const TPageTable kTable_FatcaTickets{.id = "trz_FAINF",
                                     .tabCaption = "Квитанции",
                                     .panels = kPanels_FatcaTickets,
                                     .fields = kFields_FatcaTickets};

// The left join keeps a ticket that has no file, with file_id null. A ticket whose document has
// several files appears once for each of them.
const char kTicketsSql_FatcaTickets[] =
    "select ft.tranzit_doc_id, ft.create_date, ft.fatca_response_date, ft.receive_date, ft.fatca_response_name, "
    "ft.fatca_status, ft.crs_status, ft.fatca_response_reason, ft.fatca_response_comment, df.file_id "
    "from tranzit_fatca_ticket ft left join doc_file df on ft.doc_id = df.doc_id "
    "where ft.tranzit_doc_id = :tranzit_doc_id";

} // namespace

TPageDescription FatcaTicketsPageDescription()
{
    const TPageTable* const tables[] = {&kTable_FatcaTickets};
    return ReadPageDescription(tables, QString::fromLatin1(kTable_FatcaTickets.id));
}

TTranzitTicketFatcaListFrame::TTranzitTicketFatcaListFrame(QWidget* parent)
    : TfrmCustomList(parent), FTickets(std::make_unique<TKVBBatchQuery>())
{
    setObjectName(QStringLiteral("frmTickets"));
    SetLabelCaption(QStringLiteral("Квитанции"));
    SetHeaderMinRowCount(3);
    AddColumn(QStringLiteral("create_date"), QStringLiteral("Дата формирования квитанции"), ftDateTime, 12);
    AddColumn(QStringLiteral("receive_date"), QStringLiteral("Дата и время получения"), ftDateTime, 12);
    AddColumn(QStringLiteral("fatca_response_date"), QStringLiteral("Дата и время обработки"), ftDateTime, 12);
    AddColumn(QStringLiteral("fatca_response_name"), QStringLiteral("Результата обработки анкеты"), ftString, 14);
    AddColumn(QStringLiteral("fatca_status"), QStringLiteral("Статус FATCA"), ftString, 12);
    AddColumn(QStringLiteral("crs_status"), QStringLiteral("Статус CRS"), ftString, 12);
    AddColumn(QStringLiteral("fatca_response_reason"), QStringLiteral("Причина отказа"), ftString, 12);
    AddColumn(QStringLiteral("fatca_response_comment"), QStringLiteral("Комментарий к причине отказа"), ftString, 14);
    // Tickets are only looked at, so the inherited add, edit and delete buttons are hidden, and
    // disabled as well.
    for (QToolButton* button : {bt_Add, bt_Edit, bt_Del}) {
        button->setVisible(false);
        button->setEnabled(false);
    }
    SetColumnsFitCaptions(true);
    btView = new QToolButton(Panel5);
    btView->setObjectName(QStringLiteral("btView"));
    btView->setText(QStringLiteral("Просмотр"));
    btView->setToolTip(QStringLiteral("Просмотр"));
    // The view button goes in front of the inherited ones; it can be inserted by position only
    // when the panel's layout is a box layout.
    if (auto* box = qobject_cast<QBoxLayout*>(Panel5->layout()))
        box->insertWidget(0, btView);
    // The width follows the button's caption: a size hint of 70 pixels gives a panel 76 wide.
    Panel5->setFixedWidth(btView->sizeHint().width() + 6);
    // Shared by the button and the double click. A failure is turned into a message here, because
    // exceptions must not pass through Qt's event handling.
    const auto view = [this] {
        try {
            ViewTicket();
        } catch (const Exception& error) {
            MsgBox(error.message(), nullptr, MB_OK | MB_ICONSTOP);
        }
    };
    connect(btView, &QToolButton::clicked, this, view);
    // The signal carries the clicked index, but the handler takes no arguments; Qt allows a slot
    // to accept fewer than the signal sends.
    connect(grid, &QAbstractItemView::doubleClicked, this, view);
}

TTranzitTicketFatcaListFrame::~TTranzitTicketFatcaListFrame() = default;

// Can be called again for another document: the query is closed, given its connection, text and
// parameter afresh, then reopened and handed to the list.
void TTranzitTicketFatcaListFrame::SetTranzitDocId(int tranzitDocId, int docId)
{
    FTranzitDocId = tranzitDocId;
    FDocId = docId;
    TKVBBatchQuery& tickets = *FTickets;
    tickets.Close();
    tickets.SetConnection(ThreadDU().prior());
    tickets.SetSQLText(QString::fromLatin1(kTicketsSql_FatcaTickets));
    tickets.ParamByName(QStringLiteral("tranzit_doc_id")).Value = tranzitDocId;
    tickets.SetLockType(ltReadOnly);
    tickets.Open();
    SetDataSet(&tickets);
    SetReadOnly(true);
}

void TTranzitTicketFatcaListFrame::ViewTicket()
{
    TKVBBatchQuery& tickets = *FTickets;
    // With no query open or no ticket listed there is nothing to show, so the click is passed over
    // silently.
    if (!tickets.Active() || tickets.IsEmpty())
        return;
    const int fileId = tickets.FieldByName(QStringLiteral("file_id")).IsNull()
                           ? 0
                           : tickets.FieldByName(QStringLiteral("file_id")).AsInteger();
    // The X's are replaced by random characters, so each preview has a folder of its own; the
    // folder is removed when this object goes out of scope.
    QTemporaryDir folder(StoreTempDir() + QStringLiteral("fatcaticket-XXXXXX"));
    if (!folder.isValid())
        throw Exception(QStringLiteral("Не удалось создать временную папку для просмотра квитанции"));
    const QString file = QDir(folder.path()).filePath(QStringLiteral("ticket.xml"));
    ScopedProgressWindow progress;
    // Locals are destroyed in reverse order, so the ticket file is deleted first, then the
    // progress window ends, and the folder goes last. This holds for exceptions too.
    struct TRemoveTicket
    {
        QString path;
        ~TRemoveTicket() { QFile::remove(path); }
    } removeTicket{file};
    // The preview reads the ticket from disk, so the file has to be written completely before it
    // is shown.
    SaveStoredFile(fileId, file, true, true);
    ShowProgressWindow(0, QStringLiteral("Просмотр документа"));
    XmlPreviews().ShowHTMLPreview(file, QString(), true, QStringLiteral("&d&b&bСтр. &p из &P"), QString(), nullptr);
}

TTranzitTicketFATCA::TTranzitTicketFATCA(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    frmTickets = Control<TTranzitTicketFatcaListFrame>(QStringLiteral("frmTickets"));
    // The description must supply the list under this name; stopping here spares the other methods
    // a null test.
    if (!frmTickets)
        throw EPageDescriptionError(QStringLiteral("Страница квитанций FATCA описана без списка"));
}

TTranzitTicketFATCA::~TTranzitTicketFATCA() = default;

bool TTranzitTicketFATCA::VisibleForThisDoc(int DocID)
{
    return GetDocType(DocID) == dtTranzit;
}

// Loading and saving both take the section name from here; were the two to differ, a saved layout
// would not be found again.
QString TTranzitTicketFATCA::GridSection()
{
    return QStringLiteral("TTranzitTicketFATCA\\Grid");
}

void TTranzitTicketFATCA::OpenBodyOrder(int ADocID)
{
    // The tickets are no row of a body: the list reads them itself.
    DocID = ADocID;
    // The base's OpenBodyOrder is not called, so the document id and tab name are set by hand.
    TabName = Description().tabCaption;
    const int tranzitDocId = DocParamStore ? DocParamStore->GetPBNID(QStringLiteral("TranzitDocId"), 0) : 0;
    frmTickets->SetTranzitDocId(tranzitDocId, ADocID);
    frmTickets->LoadGridSettings(GridSection(), GetGridSettingsFileName());
    // Tells CloseData that the grid now carries a loaded layout worth saving.
    FLayoutLoaded = true;
    Modified = false;
}

// Overridden as empty so that the base does not try to save a body this page never opened;
// CancelEdit is empty for the same reason.
void TTranzitTicketFATCA::UpdateEdit() {}

void TTranzitTicketFATCA::CancelEdit() {}

bool TTranzitTicketFATCA::IsModified()
{
    return false;
}

TErrorType TTranzitTicketFATCA::SyntaxCheck(int)
{
    // The page adds no checks of its own and passes on what the shared checker already holds.
    return OrderSyntaxChecker().CheckResult();
}

void TTranzitTicketFATCA::CloseData()
{
    TfrmDescribedPage::CloseData();
    // Saved only after a load, so closing a page that was never opened does not replace the stored
    // layout with the default one. Clearing the flag afterwards makes a second close skip the
    // saving.
    if (FLayoutLoaded)
        frmTickets->SaveGridSettings(GridSection(), GetGridSettingsFileName());
    FLayoutLoaded = false;
}
