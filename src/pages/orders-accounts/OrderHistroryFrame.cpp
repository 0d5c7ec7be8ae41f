/*
 * Shows a read-only summary of one document: its creation, last change, last signature, state,
 * history and unloads. Entering the tab picks the document number and passes it to OpenBodyOrder,
 * which stores it in DocID and refills every control. Creation and history come from the document
 * manager, while the last change and signature are read from the journal table by two statements
 * that share one reader. The unload grid works on a query owned by the frame, which has to be
 * detached before that query is destroyed.
 */
#include "pages/orders-accounts/OrderHistroryFrame.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "documents/manager/DocManager.h"
#include "documents/rows/DocumentRows.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/orders-accounts/InfoPageLists.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// In Qt's notation MM is the month and mm the minutes, and hh without an AM/PM mark runs over 24
// hours: 5 March 2024, 14:07 becomes "05.03.24 14:07".
const QString kEventTimeFormat = QStringLiteral("dd.MM.yy hh:mm");

// Takes the first row of the statement and no other, so the statement's own "order by" decides
// which event counts as the last. The document number is bound to its single parameter, :P0.
std::optional<TDocEventInfo> LastDocEvent(const QString& sql, int docId)
{
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, {docId}, {ftInteger});
    if (query->IsEmpty())
        return std::nullopt;
    TDocEventInfo event;
    event.Time = query->FBND(QStringLiteral("event_time"));
    event.User = query->FBNS(QStringLiteral("user_name"));
    // The signature statement selects p5 and the change statement does not; the test lets both use
    // this function, and Key stays empty for a change.
    if (query->FindField(QStringLiteral("p5")))
        event.Key = query->FBNS(QStringLiteral("p5"));
    return event;
}

QLineEdit* AddInfoLine(QFormLayout& form, QWidget* parent, const QString& caption, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    // Tab passes over the line, yet a click still puts the cursor in it, so its text can be
    // selected and copied.
    edit->setFocusPolicy(Qt::ClickFocus);
    SetFieldBackground(*edit, ReadOnlyFieldColour(*edit));
    form.addRow(caption, edit);
    return edit;
}

} // namespace

QString DocEventText(const QDateTime& time, const QString& user)
{
    // Both values go into one arg call, so a "%1" or "%2" inside the user name is not taken for a
    // placeholder.
    return QStringLiteral(" %1. Пользователь %2").arg(time.toString(kEventTimeFormat), user);
}

QString DocSignEventText(const TDocEventInfo& event)
{
    // The key is formatted apart and then appended, which keeps per cent signs in the user name
    // out of the substitution.
    return DocEventText(event.Time, event.User) + QStringLiteral(". Ключ %1").arg(event.Key);
}

std::optional<TDocEventInfo> LastDocSign(int docId)
{
    // The join with s_users is an inner one: a signature whose user has no row there is passed
    // over, and an older one may be returned instead.
    return LastDocEvent(QStringLiteral("select u.user_name, l.event_time, l.p5 from s_change_log l, s_users u "
                                       "where l.doc_id = :P0 and l.event_id = 'SIGN' and u.user_id = l.user_id "
                                       "order by l.log_id desc limit 1"),
                        docId);
}

std::optional<TDocEventInfo> LastDocChange(int docId)
{
    // Changes are ranked by time; log_id decides between two with the same event_time.
    return LastDocEvent(QStringLiteral("select u.user_name, l.event_time from s_change_log l, s_users u "
                                       "where l.doc_id = :P0 and l.event_id = 'CHANGE' and u.user_id = l.user_id "
                                       "order by l.event_time desc, l.log_id desc limit 1"),
                        docId);
}

TOrderHistroryFrame::TOrderHistroryFrame(QWidget* parent)
    : TfrmBaseOrderView(parent)
    , FUnloadsQuery(std::make_unique<TKVBQuery>())
{
    auto* layout = new QVBoxLayout(RzPanel1());
    auto* form = new QFormLayout;
    FCreated = AddInfoLine(*form, RzPanel1(), QStringLiteral("Создано:"), QStringLiteral("edCreated"));
    FChanged = AddInfoLine(*form, RzPanel1(), QStringLiteral("Последний раз изменено:"), QStringLiteral("edChanged"));
    FSigned = AddInfoLine(*form, RzPanel1(), QStringLiteral("Подписано:"), QStringLiteral("edSigned"));
    FState = AddInfoLine(*form, RzPanel1(), QStringLiteral("Состояние:"), QStringLiteral("edState"));
    layout->addLayout(form);

    auto* historyBox = new QGroupBox(QStringLiteral("  История  "), RzPanel1());
    historyBox->setObjectName(QStringLiteral("gbHistory"));
    FHistory = new QPlainTextEdit(historyBox);
    FHistory->setObjectName(QStringLiteral("mmHistory"));
    FHistory->setReadOnly(true);
    FHistory->setLineWrapMode(QPlainTextEdit::NoWrap);
    (new QVBoxLayout(historyBox))->addWidget(FHistory);
    layout->addWidget(historyBox, 1);

    FUnloadsBox = new QGroupBox(QStringLiteral("  Выгруженные документы  "), RzPanel1());
    FUnloadsBox->setObjectName(QStringLiteral("gbUnloads"));
    FUnloads = new TFiltereddxDBGrid(FUnloadsBox);
    FUnloadsQuery->SetName(QStringLiteral("qryUnloads"));
    // The outer join keeps an unload whose transform_id has no match in transforms; its
    // description is then null.
    FUnloadsQuery->SetSQLText(QStringLiteral("select od.*, t.description\n"
                                             "from out_docs as od\n"
                                             "left outer join transforms as t on od.transform_id = t.transform_id\n"
                                             "where od.doc_id = :doc_id\n"
                                             "order by od.unload_date desc"));
    SetUpReadOnlyList(*FUnloads, QStringLiteral("grdUnloads"), *FUnloadsQuery, nullptr);
    (new QVBoxLayout(FUnloadsBox))->addWidget(FUnloads);
    layout->addWidget(FUnloadsBox, 1);
    FUnloadsBox->hide();
}

TOrderHistroryFrame::~TOrderHistroryFrame()
{
    // The grid is a child widget, deleted by the QWidget destructor after this class's members are
    // gone. Without this line it would still refer to the destroyed FUnloadsQuery.
    FUnloads->SetDataSet(nullptr);
}

void TOrderHistroryFrame::OpenBodyOrder(int ADocID)
{
    // The page has no body: the document's journal, state and unloads are read.
    TabName = QStringLiteral("Свойства");
    // Must be set before OpenUnloads, whose parameter is filled from this member.
    DocID = ADocID;
    TDocManager& manager = DocManager();
    FCreated->setText(DocEventText(manager.GetDocCreateDate(DocID), manager.GetDocCreator(DocID)));
    const std::optional<TDocEventInfo> change = LastDocChange(DocID);
    FChanged->setText(change ? DocEventText(change->Time, change->User) : kNoEventText);
    const std::optional<TDocEventInfo> sign = LastDocSign(DocID);
    FSigned->setText(sign ? DocSignEventText(*sign) : kNoEventText);
    FState->setText(GetDocStatusDescription(DocID));
    FHistory->setPlainText(manager.GetDocHistory(DocID).join(QLatin1Char('\n')));
    // Runs for each document, so the grid does not keep the rows of the previous one.
    OpenUnloads();
}

void TOrderHistroryFrame::OpenUnloads()
{
    OpenReadOnlyList(
        *FUnloadsQuery, *FUnloads,
        {
            {"unload_date", "Дата выгрузки"},
            {"description", "Преобразование"},
            {"file_name", "Имя файла"},
        },
        [&](TKVBQuery& q) {
            q.ParamByName(QStringLiteral("doc_id")).Value = DocID;
        },
        /*disableWhenEmpty=*/false);
}

TErrorType TOrderHistroryFrame::SyntaxCheck(int)
{
    // There is nothing to enter on the page, so the check succeeds for any document.
    return etSuccess;
}

void TOrderHistroryFrame::UpdateEdit() {}

bool TOrderHistroryFrame::IsModified()
{
    return false;
}

void TOrderHistroryFrame::OnPageEnter()
{
    // Without a parameter store the page reads again the document it was last opened for.
    const int docId = DocParamStore ? DocParamStore->GetPBNID(QStringLiteral("DocID"), DocID) : DocID;
    OpenBodyOrder(docId);
}
