/*
 * Shows the security balances of one depo account, asked from the online service and held in
 * memory in memds. The fields build on one another: the depository decides which deponents can be
 * chosen, the deponent which accounts, and both deponent and account which sections. The lists are
 * therefore renewed when a field is entered. Find replaces memds as a whole, and
 * ApplyNonZeroFilter and ShowTotal then work on it without another request. The grid must let go
 * of memds before it is replaced or destroyed.
 */
#include "mainwindow/online/RemainsSecurity.h"

#include "core/MsgDialogs.h"
#include "coreui/DialogRunner.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/SqlDialect.h"
#include "core/text/FormatText.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/controls/CodeEdit.h"
#include "mainwindow/ports/OnlineInformation.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The depository's own code among the depositories of the search.
const QString kDepositoryCode_RemainsSecurity = QStringLiteral("KVB000000000");

QString Trimmed(const TCodeEdit* edit)
{
    return edit->CodeStr().trimmed();
}

// The balance as a number: "#,##0.00".
QString Amount(double value)
{
    QLocale locale;
    return locale.toString(value, 'f', 2);
}

// Accepts a comma or a point as the decimal sign: "12,5" and "12.5" both give 12.5. Empty or
// unreadable text gives 0. Thousands separators are not expected: "1,234.50" would turn into
// "1.234.50", which is no number.
double ValueOf(const QString& text)
{
    return QLocale::c().toDouble(text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
}

} // namespace

TfRemainsSecurity::TfRemainsSecurity(QWidget* parent)
    : TOnlineInfoForm(QStringLiteral("fRemainsSecurity"), QStringLiteral("Остатки ценных бумаг"), parent)
{
    const auto edit = [this](const char* name, const char* caption, int row) {
        auto* e = new TCodeEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        Search()->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        Search()->addWidget(e, row, 1);
        return e;
    };
    edREESTR_COD = edit("edREESTR_COD", "Депозитарий", 0);
    edDeponentC = edit("edDeponentC", "Депонент/\r\nМесто хранения", 1);
    edDepoAccC = edit("edDepoAccC", "Номер счета депо", 2);
    EDSECTION = edit("EDSECTION", "Код раздела счета депо", 3);
    edSECURITY_C = edit("edSECURITY_C", "Код ценной бумаги", 4);
    // The three fields that Find insists on are marked by colour.
    for (TCodeEdit* required : {edREESTR_COD, edDeponentC, edDepoAccC})
        required->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffe0; }"));
    // Only two depositories can be chosen: the one of the constant and the user's own code.
    edREESTR_COD->SetSQLText(FormatText(QStringLiteral("select person_code, short_name from q_deponents where person_code in (%s,%s)"),
                                        {TextToSQL(kDepositoryCode_RemainsSecurity), TextToSQL(GetOwnCode())}));
    // Set before PrepareDeponentChoices is called below, which reads this field to pick the list
    // of deponents.
    edREESTR_COD->SetCodeStr(kDepositoryCode_RemainsSecurity);
    edSECURITY_C->SetSQLText(QStringLiteral("select SECURITY_C, SHORT_NAME from securities where isactive = 'Y'"));
    for (TCodeEdit* e : {edDeponentC, edDepoAccC, EDSECTION})
        e->installEventFilter(this);
    PrepareDeponentChoices();

    chbNotNull = new QCheckBox(QStringLiteral("Только ненулевые остатки"), this);
    // Enabled by Find, as there is nothing to filter before the first result.
    chbNotNull->setEnabled(false);
    Search()->addWidget(chbNotNull, 5, 1);
    btFind = new QPushButton(QStringLiteral("Обновить"), SearchButtons());
    btClear = new QPushButton(QStringLiteral("Очистить поля"), SearchButtons());
    auto* buttons = static_cast<QVBoxLayout*>(SearchButtons()->layout());
    buttons->insertWidget(0, btClear);
    buttons->insertWidget(0, btFind);
    lbTotal = new QLabel(this);
    lbTotal->setAlignment(Qt::AlignRight);
    pnBody->layout()->addWidget(lbTotal);

    connect(btFind, &QPushButton::clicked, this, [this] { Guarded([this] { Find(); }); });
    connect(btClear, &QPushButton::clicked, this, [this] { Guarded([this] { ClearFields(); }); });
    connect(chbNotNull, &QCheckBox::toggled, this, [this] { Guarded([this] { ApplyNonZeroFilter(); }); });
    Prepare();
}

TfRemainsSecurity::~TfRemainsSecurity()
{
    // memds is destroyed before the base class part, so the model has to drop it first.
    ShowDataSet(nullptr, {});
}

bool TfRemainsSecurity::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer entering a field counts as well as the focus, so the list is up to date even
    // when the mouse gets there first. The event is only observed and goes on to the base class.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::Enter) {
        if (watched == edDeponentC)
            PrepareDeponentChoices();
        else if (watched == edDepoAccC)
            PrepareAccountChoices();
        else if (watched == EDSECTION)
            PrepareSectionChoices();
    }
    return TOnlineInfoForm::eventFilter(watched, event);
}

// The constant's code offers the persons with IS_ENTRUSTOR = 'Y', the own code the clients. For
// any other or an empty depository sql stays empty and the field keeps the list it had.
void TfRemainsSecurity::PrepareDeponentChoices()
{
    const QString depository = Trimmed(edREESTR_COD);
    QString sql;
    if (depository == kDepositoryCode_RemainsSecurity) {
        sql = QStringLiteral("select person_code, short_name from q_persons where IS_ENTRUSTOR = 'Y'");
        // The emptiness check matters if GetOwnCode returns nothing: a blank depository would
        // otherwise count as the own one.
        edDeponentC->CaptionDialog = QStringLiteral("Филиалы и доверители");
    } else if (!depository.isEmpty() && depository == GetOwnCode()) {
        sql = QStringLiteral("select person_code, short_name from q_clients");
        edDeponentC->CaptionDialog = QStringLiteral("Клиенты и инвесторы");
    }
    // This runs at every entry of the field, so the text is set only when it differs.
    if (!sql.isEmpty() && edDeponentC->SQLText() != sql)
        edDeponentC->SetSQLText(sql);
}

void TfRemainsSecurity::PrepareAccountChoices()
{
    const QString deponent = Trimmed(edDeponentC);
    const QString sql = FormatText(QStringLiteral("select * from accounts where person_code = %s"), {TextToSQL(deponent)});
    edDepoAccC->CaptionDialog = FormatText(QStringLiteral("Счета депонента %s"), {deponent});
    // The deponent is part of the text, so another deponent means another list, while the same one
    // leaves the field as it is.
    if (edDepoAccC->SQLText() != sql)
        edDepoAccC->SetSQLText(sql);
}

// Depends on deponent and account together, since the select matches sections by both codes.
void TfRemainsSecurity::PrepareSectionChoices()
{
    const QString deponent = Trimmed(edDeponentC);
    const QString account = Trimmed(edDepoAccC);
    const QString sql = FormatText(QStringLiteral("select * from sections where person_code = %s and account_code = %s"),
                                   {TextToSQL(deponent), TextToSQL(account)});
    EDSECTION->CaptionDialog = FormatText(QStringLiteral("Разделы депонента %s, на счете %s"), {deponent, account});
    if (EDSECTION->SQLText() != sql)
        EDSECTION->SetSQLText(sql);
}

// Section and security may stay blank; they are passed on as empty strings. An exception from the
// request or the parsing leaves the grid and memds as they were.
void TfRemainsSecurity::Find()
{
    if (Trimmed(edREESTR_COD).isEmpty() || Trimmed(edDeponentC).isEmpty() || Trimmed(edDepoAccC).isEmpty()) {
        MsgWarning(QStringLiteral("Не заполнены обязательные поля!"));
        return;
    }
    // The previous result stays until the new one has arrived whole.
    const QString xml = OnlineInformation().GetRests(Trimmed(edREESTR_COD), Trimmed(edDeponentC), Trimmed(edDepoAccC),
                                                     Trimmed(EDSECTION), Trimmed(edSECURITY_C));
    std::unique_ptr<TKVBClientDataSet> result = OnlineInformation().ParseRestsXML(xml);
    // The assignment below deletes the old dataset, so the grid has to release it first.
    ShowDataSet(nullptr, {});
    memds = std::move(result);
    // Formats only what the grid shows. AsString still gives the stored text, which ShowTotal and
    // the handler itself rely on.
    if (TField* value = memds->FindField(QStringLiteral("value")))
        value->OnGetText = [](const TField& field, bool) { return Amount(ValueOf(field.AsString())); };
    btnExport->setEnabled(true);
    chbNotNull->setEnabled(true);
    ShowDataSet(memds.get(), {{QStringLiteral("section_code"), QStringLiteral("Код раздела счета депо")},
                              {QStringLiteral("section_type"), QStringLiteral("Тип раздела")},
                              {QStringLiteral("section_state"), QStringLiteral("Режим раздела")},
                              {QStringLiteral("section_status"), QStringLiteral("Статус раздела")},
                              {QStringLiteral("security_code"), QStringLiteral("Код ценной бумаги")},
                              {QStringLiteral("security_name"), QStringLiteral("Краткое наименование цб")},
                              {QStringLiteral("security_reg_num"), QStringLiteral("Рег. номер")},
                              {QStringLiteral("ISIN"), QStringLiteral("ISIN")},
                              {QStringLiteral("value"), QStringLiteral("Остаток")}});
    // The box may still be ticked from an earlier search, so the filter is put on the new dataset
    // too; this also works out the total.
    ApplyNonZeroFilter();
}

void TfRemainsSecurity::ApplyNonZeroFilter()
{
    if (!memds)
        return;
    // "value <> 0" by the number, whatever digits after the point the service sent.
    const int valueField = memds->FieldNames().indexOf(QStringLiteral("value"));
    // The filter is off while its handler is exchanged and goes on again only with the new one in
    // place.
    memds->SetFiltered(false);
    if (chbNotNull->isChecked() && valueField >= 0) {
        // The index is captured by value because the handler is called long after this method has
        // returned. "0.000" counts as zero and is hidden, "0,01" stays; an empty value is hidden
        // as well.
        memds->OnFilterRecord = [valueField](const TDataSet&, const QVector<QVariant>& values) {
            return ValueOf(values.value(valueField).toString()) != 0;
        };
        memds->SetFiltered(true);
    } else {
        memds->OnFilterRecord = nullptr;
    }
    ShowTotal();
}

// Adds up the rows that pass the filter: "10.5" and "2,25" make 12.75. Hidden rows are zero, so
// ticking the box does not change the sum. With no dataset the label is blank; with an empty one
// it shows zero.
void TfRemainsSecurity::ShowTotal()
{
    double total = 0;
    if (memds)
        for (memds->First(); !memds->Eof(); memds->Next())
            total += ValueOf(memds->FieldByName(QStringLiteral("value")).AsString());
    lbTotal->setText(memds ? Amount(total) : QString());
    if (memds)
        memds->First();
}

void TfRemainsSecurity::ClearFields()
{
    for (TCodeEdit* e : {edREESTR_COD, edDeponentC, edDepoAccC, EDSECTION, edSECURITY_C})
        e->SetCodeStr(QString());
    if (memds) {
        // With the filter on, IsEmpty would be true while hidden zero rows remained, so it goes
        // off before the deleting starts.
        memds->SetFiltered(false);
        while (!memds->IsEmpty()) {
            memds->First();
            memds->Delete();
        }
    }
    // The emptied dataset stays in the grid with its columns, and the total becomes zero.
    ShowTotal();
}

void TfRemainsSecurity::Execute(QWidget* parent)
{
    TfRemainsSecurity form(parent);
    ExecDialog(form);
}
