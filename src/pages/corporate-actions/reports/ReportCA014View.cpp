/*
 * Shows a meeting bulletin together with the notification it is related to, on two read-only tab
 * pages. The constructor only builds the widgets; InitializeForm then has LoadBulletin find the
 * relation, the notification and the bulletin in turn, read the stored XML into the bulletin's
 * message and turn the same XML into HTML for the two browsers. ShowBulletinFields comes last,
 * because it reads both records and the message filled from the XML. When one of the three records
 * is not found, loading stops without an error and the fields stay empty.
 */
#include "pages/corporate-actions/reports/ReportCA014View.h"

#include "core/data/DU.h"
#include "core/orm/CoreDBFilter.h"
#include "core/orm/CoreDBRepository.h"
#include "coreui/DialogRunner.h"
#include "documents/iso/ISONotificationsReports.h"
#include "documents/iso/KVBDocuments.h"
#include "documents/iso/XMLSerializer.h"
#include "documents/iso/XmlDomDocument.h"
#include "documents/manager/DocManager.h"
#include "editing/ports/MainWindowActions.h"
#include "pages/corporate-actions/tax/TaxDisclosureRules.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit* Field_ReportCA014View(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

QLabel* Deadline(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QTextBrowser* Browser(QWidget* parent, const char* name)
{
    auto* browser = new QTextBrowser(parent);
    browser->setObjectName(QLatin1String(name));
    // A click on a link must not make the browser leave the HTML that LoadBulletin put there.
    browser->setOpenLinks(false);
    return browser;
}

// Takes the getter as a pointer to member, so the three deadlines go through one formatting path.
// The parentheses around body.*deadline are required, since the call operator binds tighter.
QString DeadlineText(QDateTime (TBulletinBody::*deadline)() const, const TBulletinBody& body)
{
    return BulletinDeadlineText((body.*deadline)());
}

} // namespace

TfrmReportCA014View::TfrmReportCA014View(int docId, QWidget* parent) : TfrmBaseDialog(parent), FDocId(docId)
{
    setObjectName(QStringLiteral("frmReportCA014View"));
    setWindowTitle(QStringLiteral("Информация из бюллетеня"));
    resize(900, 640);

    auto* tools = new QToolBar(pnBody);
    tools->setObjectName(QStringLiteral("tbMain"));
    btDirectories = new QToolButton(tools);
    btDirectories->setObjectName(QStringLiteral("btDirectories"));
    btDirectories->setText(QStringLiteral("Справочники"));
    btDirectories->setPopupMode(QToolButton::InstantPopup);
    auto* directories = new QMenu(btDirectories);
    btDirectories->setMenu(directories);
    // The menu is rebuilt each time it opens, so it follows the main window's current items, texts
    // and visibility. Clearing first keeps entries from piling up; it also deletes the actions
    // made last time, as the menu owns them.
    connect(directories, &QMenu::aboutToShow, this, [directories] {
        directories->clear();
        for (const TDirectoryMenuItem& item : MainWindowActions().DirectoryMenuItems()) {
            // An item without an action stands for a separator. This test comes first because the
            // lines below use the action.
            if (!item.action) {
                directories->addSeparator();
                continue;
            }
            if (!item.visible)
                continue;
            QAction* source = item.action;
            // The menu gets an action of its own that carries the text and triggers the main
            // window's one. With the source as receiver, the connection ends if that action is
            // destroyed.
            connect(directories->addAction(source->text()), &QAction::triggered, source, &QAction::trigger);
        }
    });
    tools->addWidget(btDirectories);

    PageControl = new QTabWidget(pnBody);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // --- the meeting ---
    auto* meetingPage = new QWidget(PageControl);
    auto* meetingLayout = new QVBoxLayout(meetingPage);
    auto* heading = new QLabel(QStringLiteral("Данные о собрании:"), meetingPage);
    heading->setStyleSheet(QStringLiteral("font-weight: bold"));
    auto* groups = new QHBoxLayout();
    auto* issuer = new QGroupBox(QStringLiteral("Эмитент"), meetingPage);
    auto* issuerForm = new QFormLayout(issuer);
    IssuerCode = Field_ReportCA014View(issuer, "IssuerCode");
    IssuerCodeType = Field_ReportCA014View(issuer, "IssuerCodeType");
    issuerForm->addRow(QStringLiteral("Код:"), IssuerCode);
    issuerForm->addRow(QStringLiteral("Тип кода:"), IssuerCodeType);
    auto* meeting = new QGroupBox(QStringLiteral("Собрание"), meetingPage);
    auto* meetingForm = new QFormLayout(meeting);
    ActionDate = Field_ReportCA014View(meeting, "ActionDate");
    ActionType = Field_ReportCA014View(meeting, "ActionType");
    MeetingIdent = Field_ReportCA014View(meeting, "MeetingIdent");
    meetingForm->addRow(QStringLiteral("Дата время:"), ActionDate);
    meetingForm->addRow(QStringLiteral("Тип:"), ActionType);
    meetingForm->addRow(QStringLiteral("Идентификатор:"), MeetingIdent);
    groups->addWidget(issuer);
    groups->addWidget(meeting);
    SecuritiesBrowser = Browser(meetingPage, "SecuritiesBrowser");
    meetingLayout->addWidget(heading);
    meetingLayout->addLayout(groups);
    meetingLayout->addWidget(new QLabel(QStringLiteral("Ценные бумаги:"), meetingPage));
    // The browser takes all the spare height, while the groups above keep to their natural size.
    meetingLayout->addWidget(SecuritiesBrowser, 1);
    PageControl->addTab(meetingPage, QStringLiteral("Информация о собрании"));

    // --- the vote ---
    auto* votePage = new QWidget(PageControl);
    auto* voteLayout = new QVBoxLayout(votePage);
    QuestionsBrowser = Browser(votePage, "QuestionsBrowser");
    auto* deadlines = new QGroupBox(QStringLiteral("Сроки"), votePage);
    auto* deadlineForm = new QFormLayout(deadlines);
    VotingDeadline = Deadline(deadlines, "VotingDeadline");
    ReceiveDeadline = Deadline(deadlines, "ReceiveDeadline");
    ChangeDeadline = Deadline(deadlines, "ChangeDeadline");
    deadlineForm->addRow(QStringLiteral("Окончание голосования:"), VotingDeadline);
    deadlineForm->addRow(QStringLiteral("Окончание приема инструкций:"), ReceiveDeadline);
    deadlineForm->addRow(QStringLiteral("Отмена, замена или отзыв инструкции:"), ChangeDeadline);
    voteLayout->addWidget(new QLabel(QStringLiteral("Вопросы для голосования:"), votePage));
    voteLayout->addWidget(QuestionsBrowser, 1);
    voteLayout->addWidget(new QLabel(QStringLiteral("Условия голосования:"), votePage));
    voteLayout->addWidget(deadlines);
    PageControl->addTab(votePage, QStringLiteral("Информация для голосования"));

    Body()->addWidget(tools);
    Body()->addWidget(PageControl, 1);

    PreviewAction = new QAction(QStringLiteral("Просмотр"), this);
    PreviewAction->setObjectName(QStringLiteral("PreviewAction"));
    auto* preview = new QPushButton(PreviewAction->text(), pnBottom);
    preview->setObjectName(QStringLiteral("btPreview"));
    // Places the button ahead of those already in the bottom row. The cast gives null for a layout
    // of another kind, and the insertion is then skipped.
    if (auto* bottom = qobject_cast<QBoxLayout*>(pnBottom->layout()))
        bottom->insertWidget(0, preview);
    // The button goes through PreviewAction instead of calling Preview itself, so triggering the
    // action from elsewhere has the same effect.
    connect(preview, &QPushButton::clicked, PreviewAction, &QAction::trigger);
    connect(PreviewAction, &QAction::triggered, this, &TfrmReportCA014View::Preview);
    btOk->setText(QStringLiteral("OK"));
    btCancel->hide();
    // Called at the end, when the widgets that LoadBulletin fills have all been created.
    Prepare();
}

TfrmReportCA014View::~TfrmReportCA014View() = default;

void TfrmReportCA014View::OpenReport(int docId)
{
    // The view lives on the stack and is destroyed as soon as ExecDialog returns, so nothing may
    // keep a pointer to it.
    TfrmReportCA014View view(docId);
    ExecDialog(view);
}

void TfrmReportCA014View::InitializeForm()
{
    TfrmBaseDialog::InitializeForm();
    LoadBulletin();
}

void TfrmReportCA014View::LoadBulletin()
{
    TRepository repository(ThreadDU().prior());
    // The bulletin is the second document of the relation, so the search goes by doc2_id. The
    // first record found is used, and its ID is the doc_id under which the notification is looked
    // up next.
    const auto relation = repository.First<TDocumentRelation>(
        TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc2_id"), FDocId));
    if (!relation)
        return;
    // The notification is kept in a member because ShowBulletinFields takes the meeting's date and
    // type from it.
    FReport = repository.First<TMeetingNotificationReport>(
        TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), relation->ID));
    if (!FReport)
        return;
    FBulletin = repository.First<TISOBulletinDocument>(TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), FDocId));
    if (!FBulletin)
        return;
    const QByteArray xml = StoredReportXml(FDocId, QString());
    // Empty XML is not parsed: an empty document takes its place, so the transformations below
    // still have something to work on. Deserializing is skipped in that case, and the bulletin's
    // message stays as the repository returned it.
    std::unique_ptr<TXmlDomDocument> dom =
        xml.isEmpty() ? std::make_unique<TXmlDomDocument>() : TXmlDomDocument::FromText(xml);
    if (!xml.isEmpty())
        TXMLSerializer(*dom).Deserialize(*FBulletin->ISOMessage);
    // The handle is the libxml2 document inside dom, so dom has to stay in scope until both
    // transformations are done.
    auto* document = static_cast<xmlDocPtr>(dom->Handle());
    SecuritiesBrowser->setHtml(TransformBulletin(document, BulletinSecuritiesStylesheet()));
    QuestionsBrowser->setHtml(TransformBulletin(document, BulletinQuestionsStylesheet()));
    // Must follow the deserializing above, which fills the message body that the fields are read
    // from.
    ShowBulletinFields();
}

void TfrmReportCA014View::ShowBulletinFields()
{
    // Both records and their message bodies are dereferenced without a check. LoadBulletin calls
    // this only after it has found the two records; any new caller must make sure of the same.
    const TBulletinBody& bulletin = *FBulletin->ISOMessage->Body;
    const auto& notification = *FReport->ISOMessage->Body;
    MeetingIdent->setText(bulletin.MeetingID);
    IssuerCode->setText(notification.IssuerCode);
    IssuerCodeType->setText(bulletin.IssuerCode);
    // Converted to a QDateTime so that the meeting's date is written by the same function as the
    // deadlines.
    ActionDate->setText(BulletinDeadlineText(notification.GetDateTime().toDateTime()));
    ActionType->setText(notification.NotifyType);
    VotingDeadline->setText(DeadlineText(&TBulletinBody::GetVotingDateTime, bulletin));
    ReceiveDeadline->setText(DeadlineText(&TBulletinBody::GetReceiveDateTime, bulletin));
    ChangeDeadline->setText(DeadlineText(&TBulletinBody::GetChangeDateTime, bulletin));
}

void TfrmReportCA014View::Preview()
{
    // Works from the document's ID alone, so the preview does not depend on what LoadBulletin
    // managed to load.
    DocManager().PrintDoc(FDocId, true, true);
}
