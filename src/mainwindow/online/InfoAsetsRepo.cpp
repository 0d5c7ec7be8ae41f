/*
 * Shows the securities usable as settlement assets, with their prices, for one security code.
 * RateAssets drives it all: it empties a temporary table, lets the online service fill it from the
 * XML answer, opens tblAssets over it and gives the result to the grid. kColumns_InfoAsetsRepo
 * defines the table, the captions and the money columns alike. The grid shows the money columns
 * with thousands separators while m_thousands is true, and WriteExport switches that off for the
 * time of an export.
 */
#include "mainwindow/online/InfoAsetsRepo.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "coreui/DialogRunner.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/reference/TextUtils.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "mainwindow/ports/OnlineInformation.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The # makes the name one that has to stand in double quotes in SQL. The delete and the select
// below spell it out themselves, so renaming it means changing them too.
const QString kTable = QStringLiteral("#CreditorAssets");
const QString kGroupCaption = QStringLiteral("Перечень ц.б., доступных в качестве расчетного актива");

// Column, grid caption, length; the element names of the service's answer.
const struct {
    // The order counts: it is the order of the table's columns, and from kFirstMoneyColumn on the
    // entries are formatted as money. Index 6 is CREDITOR_LIMIT_REST, so a column inserted above
    // it moves that boundary.
    const char* column;
    const char* caption;
    int length;
} kColumns_InfoAsetsRepo[] = {
    {"CREDITOR_FI_CODE", "Код ценной бумаги", 12},
    {"CREDITOR_FI_ISIN_CODE", "ISIN", 12},
    {"CREDITOR_REST", "Количество ц.б.", 49},
    {"CREDITOR_CODE", "Деп.код кредитора", 12},
    {"CREDITOR_SHORT_NAME", "Кр.наимен-е кредитора", 4000},
    {"CREDITOR_LIMIT_PRICE", "Лимит на участника (руб.)", 49},
    {"CREDITOR_LIMIT_REST", "Неистраченная часть лимита (руб.)", 49},
    {"CREDITOR_RATE_VALUE", "Ставка за пользование (%)", 49},
    {"CREDITOR_FI_PRICE", "Цена на 1 ц.б. (руб.) без учета ставки", 49},
    {"CREDITOR_FI_VALUE", "Стоимость всего остатка (руб.) без учета ставки", 49},
    {"CREDITOR_FI_PRICE_RATE", "Цена на 1 ц.б. (руб.) с учетом ставки", 49},
    {"CREDITOR_FI_VALUE_RATE", "Стоимость всего остатка (руб.) с учетом ставки", 49},
};
// The money columns, from CREDITOR_LIMIT_REST on.
constexpr int kFirstMoneyColumn = 6;

} // namespace

// Has to run before each fill, since rows of an earlier fetch would otherwise remain among the new
// ones.
void PrepareCreditorAssetsTable()
{
    QStringList columns;
    // Every column is text, numbers included, for example "CREDITOR_REST" varchar(49). The values
    // can thus be kept as they were sent and are formatted only for display.
    for (const auto& c : kColumns_InfoAsetsRepo)
        columns << QStringLiteral("\"%1\" varchar(%2)").arg(QLatin1String(c.column)).arg(c.length);
    ExecuteSQL(QStringLiteral("create temporary table if not exists \"%1\" (%2)").arg(kTable, columns.join(QLatin1String(", "))));
    ExecuteSQL(QStringLiteral("delete from \"#CreditorAssets\""));
}

TFInfoAsetsRepo::TFInfoAsetsRepo(QWidget* parent)
    : TOnlineInfoForm(QStringLiteral("FInfoAsetsRepo"), QStringLiteral("РКЦБ: Расчет цен по доступным остаткам расчетного актива"),
                      parent)
    , tblAssets(std::make_unique<TKVBADOQuery>(ThreadDU().prior()))
{
    edCreditorFiCode = new TCodeEdit(this);
    edCreditorFiCode->setObjectName(QStringLiteral("edCreditorFiCode"));
    edCreditorFiCode->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffe0; }"));
    edCreditorFiCode->SetSQLText(QStringLiteral("select SECURITY_C, SHORT_NAME from securities where isactive = 'Y'"));
    // Lets eventFilter see the keys pressed in this field, so that Enter starts the search.
    edCreditorFiCode->installEventFilter(this);
    edCreditorCrediCode = new TCodeEdit(this);
    edCreditorCrediCode->setObjectName(QStringLiteral("edCreditorCrediCode"));
    edCreditorCrediCode->SetSQLText(QStringLiteral("select person_code, short_name from q_persons"));
    edRateNoMore = new TBCDStringEdit(this);
    edRateNoMore->setObjectName(QStringLiteral("edRateNoMore"));
    edRateNoMore->SetPrecision(16);
    edRateNoMore->SetScale(12);
    Search()->addWidget(new QLabel(QStringLiteral("Код ценной бумаги"), this), 0, 0);
    Search()->addWidget(edCreditorFiCode, 0, 1);
    Search()->addWidget(new QLabel(QStringLiteral("Деп.код кредитора"), this), 1, 0);
    Search()->addWidget(edCreditorCrediCode, 1, 1);
    Search()->addWidget(new QLabel(QStringLiteral("Ставка (не более чем)"), this), 2, 0);
    Search()->addWidget(edRateNoMore, 2, 1);
    btnRateAssets = new QPushButton(QStringLiteral("Обновить"), SearchButtons());
    static_cast<QVBoxLayout*>(SearchButtons()->layout())->insertWidget(0, btnRateAssets);

    // The grid sits in the group whose caption tells when the list was fetched.
    gbAssets = new QGroupBox(kGroupCaption, this);
    auto* group = new QVBoxLayout(gbAssets);
    // Adding the grid to the group's layout takes it out of the body layout, where the base
    // constructor had put it. The group then takes its place in the body with the same stretch of
    // 1.
    group->addWidget(Grid());
    static_cast<QVBoxLayout*>(pnBody->layout())->addWidget(gbAssets, 1);

    tblAssets->SetSQLText(QStringLiteral("select * from \"#CreditorAssets\""));
    connect(btnRateAssets, &QPushButton::clicked, this, [this] { Guarded([this] { RateAssets(); }); });
    Prepare();
}

TFInfoAsetsRepo::~TFInfoAsetsRepo()
{
    // tblAssets is destroyed before the base class part, whose model would still refer to it if it
    // were not detached here.
    ShowDataSet(nullptr, {});
}

bool TFInfoAsetsRepo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edCreditorFiCode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { RateAssets(); });
            // True ends the handling of the key here. Passed on, Enter could also reach the dialog
            // and press its default button.
            return true;
        }
    }
    return TOnlineInfoForm::eventFilter(watched, event);
}

// Checks the one required field first; without a security code the shown list stays untouched.
// After that the old list is given up before the service is asked, so a failed request leaves an
// empty grid.
void TFInfoAsetsRepo::RateAssets()
{
    const QString security = edCreditorFiCode->CodeStr().trimmed();
    if (security.isEmpty()) {
        MsgWarning(QStringLiteral("Поле \"Код ценной бумаги\" обязательно для заполнения!"));
        return;
    }
    gbAssets->setTitle(kGroupCaption + QStringLiteral(" на ") + Clock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    // The grid lets go of the query and the query is closed before the table under it is emptied.
    ShowDataSet(nullptr, {});
    tblAssets->Close();
    PrepareCreditorAssetsTable();
    const QVariant rate = edRateNoMore->Value();
    // The creditor may be left blank, and a null rate goes out as an empty string, not as zero.
    const QString xml = OnlineInformation().GetRcCreditorAssets(GetOwnCode(), edCreditorCrediCode->CodeStr().trimmed(),
                                                                security, rate.isNull() ? QString() : rate.toString());
    OnlineInformation().FillAssetsTableFromXML(*tblAssets, xml, kTable);
    // Closed and opened again so that the select reads the table as it is after the fill.
    tblAssets->Close();
    tblAssets->Open();
    // Indexes 6 to 11 get the handler. It reads m_thousands at each call, so switching the flag
    // changes the texts without setting handlers again. Null values are never passed to
    // FormatThousands.
    for (int i = kFirstMoneyColumn; i < int(std::size(kColumns_InfoAsetsRepo)); ++i)
        if (TField* field = tblAssets->FindField(QLatin1String(kColumns_InfoAsetsRepo[i].column)))
            field->OnGetText = [this](const TField& f, bool) {
                return m_thousands && !f.IsNull() ? FormatThousands(f.AsString()) : f.AsString();
            };
    QList<QPair<QString, QString>> captions;
    // The captions hold Cyrillic text and need fromUtf8; the column names are plain Latin.
    for (const auto& c : kColumns_InfoAsetsRepo)
        captions.append({QLatin1String(c.column), QString::fromUtf8(c.caption)});
    ShowDataSet(tblAssets.get(), captions);
    btnExport->setEnabled(true);
}

// Called by ExportToExcel once a file name is chosen; the base class does the writing while the
// flag is off.
void TFInfoAsetsRepo::WriteExport(const QString& fileName)
{
    // The file gets the numbers as the service sent them; the window keeps its separators.
    m_thousands = false;
    try {
        TOnlineInfoForm::WriteExport(fileName);
    } catch (...) {
        // Restored on failure as well, or the window would go on showing unseparated numbers. The
        // exception travels on to Guarded, which reports it.
        m_thousands = true;
        throw;
    }
    m_thousands = true;
}

void TFInfoAsetsRepo::Execute(QWidget* parent)
{
    TFInfoAsetsRepo form(parent);
    ExecDialog(form);
}
