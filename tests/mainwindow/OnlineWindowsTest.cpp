// The online information windows over a scripted web service: the balances,
// the settlement assets and the deponent's clients.
#include "MainWindowTestSupport.h"
#include "fakes/FakeOnlineInformation.h"

#include "core/Clock.h"
#include "core/data/DataSetModel.h"
#include "core/data/KVBClientDataSet.h"
#include "documents/ports/FileDialogs.h"
#include "documents/reference/TextUtils.h"
#include "editing/controls/CodeEdit.h"
#include "mainwindow/admin/DateRangeFrame.h"
#include "mainwindow/online/DepoClients.h"
#include "mainwindow/online/GetDepoClients.h"
#include "mainwindow/online/InfoAsetsRepo.h"
#include "mainwindow/online/RemainsSecurity.h"

#include "core/data/KvbTable.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>

namespace {

const QString kOwnCode = QStringLiteral("MC0000100000");

// Installs itself as the file dialogs for as long as it lives and puts the former ones back on
// destruction. It must therefore be created before the click that asks for a file name and stay in
// scope until that click returns.
class SaveAs final : public IFileDialogs
{
public:
    explicit SaveAs(QString name) : m_name(std::move(name)), m_previous(SetFileDialogs(this)) {}
    ~SaveAs() override { SetFileDialogs(m_previous); }
    QStringList OpenFiles(const QString&, const QString&, bool) override { return {}; }
    QString SaveFile(const QString&, const QString& filter, const QString& ext, const QString&, int& index) override
    {
        // Filter and extension are joined with a slash so that one comparison covers both.
        asked = filter + QLatin1Char('/') + ext;
        index = 1;
        return m_name;
    }
    QString SelectFolder(const QString&, const QString&) override { return {}; }
    QString asked;

private:
    QString m_name;
    IFileDialogs* m_previous;
};

// Adds a scripted web service to the database fixture. Google Test builds a new fixture object for
// each test, so the recorded calls and scripted answers start empty every time.
class OnlineWindows : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own SetUp, so it has
        // to be checked here before the database is written to.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The windows take the own code from this control variable: the assets request further
        // down is expected to carry it.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kOwnCode);
    }

    // The texts a grid shows in a column, top to bottom.
    static QStringList Shown(QTableView& grid, int column)
    {
        // Goes through the grid's own model and the display role, so the result reflects the
        // sorting, filtering and number formatting the user sees rather than the raw data set.
        QStringList texts;
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            texts << grid.model()->index(row, column).data().toString();
        return texts;
    }

    // The cells a reader of the spreadsheet format finds, one line per row.
    static QString ReadBack(const QString& fileName)
    {
        // Reads the file with an independent library, so the export is not checked by the code
        // that wrote it. With -c, sys.argv[1] is the first argument after the script text, here
        // the file name. A failure comes back as text, which makes the caller's comparison fail
        // with the reason in view.
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, xlrd\n"
                                     "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                     "for r in range(s.nrows):\n"
                                     "    print('|'.join(str(c.value) for c in s.row(r)))\n"),
                      fileName});
        // The exit code means something only once the process has finished, so the wait is tested
        // first; it also gives up after 30 seconds.
        if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
            return QStringLiteral("reader failed: ") + QString::fromUtf8(reader.readAllStandardError());
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

    FakeOnlineInformation service;
};

// A code made of blanks counts as missing even though the account is filled in. Each window adds
// one message, and the list keeps them in the order of the clicks.
TEST_F(OnlineWindows, RequiredFieldsAreSaidAndNothingIsFetched)
{
    TfRemainsSecurity balances;
    balances.edDeponentC->SetCodeStr(QStringLiteral("  "));
    balances.edDepoAccC->SetCodeStr(QStringLiteral("ACC1"));
    balances.btFind->click();
    TFInfoAsetsRepo assets;
    assets.btnRateAssets->click();
    EXPECT_EQ(MessageTexts(), (QStringList{QStringLiteral("Не заполнены обязательные поля!"),
                                           QStringLiteral("Поле \"Код ценной бумаги\" обязательно для заполнения!")}));
    EXPECT_TRUE(service.calls.isEmpty());
    EXPECT_FALSE(balances.btnExport->isEnabled());
    EXPECT_FALSE(assets.btnExport->isEnabled());
}

// The depository code decides where deponents are chosen from. The preparation is called again
// after the code changes, because it is what sets both the statement and the dialog's caption.
TEST_F(OnlineWindows, BalancesOfferEntrustorsForTheDepositoryAndClientsForTheOwnCode)
{
    TfRemainsSecurity balances;
    EXPECT_EQ(balances.edREESTR_COD->CodeStr(), QStringLiteral("KVB000000000"));
    balances.PrepareDeponentChoices();
    EXPECT_EQ(balances.edDeponentC->SQLText(),
              QStringLiteral("select person_code, short_name from q_persons where IS_ENTRUSTOR = 'Y'"));
    EXPECT_EQ(balances.edDeponentC->CaptionDialog, QStringLiteral("Филиалы и доверители"));
    balances.edREESTR_COD->SetCodeStr(kOwnCode);
    balances.PrepareDeponentChoices();
    EXPECT_EQ(balances.edDeponentC->SQLText(), QStringLiteral("select person_code, short_name from q_clients"));
    EXPECT_EQ(balances.edDeponentC->CaptionDialog, QStringLiteral("Клиенты и инвесторы"));
    // A deponent named with an apostrophe cannot break the statement of its accounts.
    balances.edDeponentC->SetCodeStr(QStringLiteral("O'X"));
    // The apostrophe is doubled in the statement, O'X becoming 'O''X', while the caption shows the
    // code as it was typed.
    balances.PrepareAccountChoices();
    EXPECT_EQ(balances.edDepoAccC->SQLText(), QStringLiteral("select * from accounts where person_code = 'O''X'"));
    EXPECT_EQ(balances.edDepoAccC->CaptionDialog, QStringLiteral("Счета депонента O'X"));
}

TEST_F(OnlineWindows, OnlyNonZeroBalancesBothWays)
{
    // Each line ends in a balance, with the security code before it. The two zeros are written
    // differently, 0 and 0.000, so the filter has to compare numbers rather than text, and -2 must
    // survive it because the condition is "not zero", not "above zero".
    service.rests = QStringLiteral("S1|A|10.5\nS2|B|0\nS3|C|0.000\nS4|D|-2");
    TfRemainsSecurity balances;
    balances.edDeponentC->SetCodeStr(QStringLiteral("D1"));
    balances.edDepoAccC->SetCodeStr(QStringLiteral("ACC1"));
    // The switch filters a fetched result, so it stays disabled until there is one.
    EXPECT_FALSE(balances.chbNotNull->isEnabled());
    balances.btFind->click();
    // The depository code in the request is the one the window fills in by itself; the test sets
    // only the deponent and the account.
    EXPECT_EQ(service.calls, QStringList{QStringLiteral("GetRests|KVB000000000|D1|ACC1||")});
    ASSERT_TRUE(balances.chbNotNull->isEnabled());
    EXPECT_TRUE(balances.btnExport->isEnabled());
    const int column = balances.Model()->ColumnOfField(QStringLiteral("security_code"));
    EXPECT_EQ(Shown(*balances.Grid(), column).join(','), QStringLiteral("A,B,C,D"));
    balances.chbNotNull->setChecked(true);
    EXPECT_EQ(Shown(*balances.Grid(), column).join(','), QStringLiteral("A,D"));
    balances.chbNotNull->setChecked(false);
    EXPECT_EQ(Shown(*balances.Grid(), column).join(','), QStringLiteral("A,B,C,D"));
    // "Очистить поля" empties the fields and the result.
    balances.btClear->click();
    // Clearing goes further than returning to the opening state: the depository code that was
    // filled in at the start is emptied as well.
    EXPECT_EQ(balances.Grid()->model()->rowCount(), 0);
    EXPECT_TRUE(balances.edREESTR_COD->CodeStr().isEmpty());
}

TEST_F(OnlineWindows, ThreePagesOfClientsBecomeTheStoredListWithTheFetchTime)
{
    // Builds one client. The name goes in twice through %2, and the four texts are substituted in
    // a single call, so a percent sign inside one of them would not be taken for a marker. Without
    // a registration date the whole regDt element is left out instead of being sent empty.
    const auto client = [](const char* code, const char* name, const char* type, const char* registered) {
        return QStringLiteral("<depoClntDtls><kvbCode>%1</kvbCode><name>%2</name><longName>%2 полное</longName>"
                              "<inn>7700000000</inn><prsnTp>%3</prsnTp><cntry>RU</cntry><ogrn>1027700000000</ogrn>%4"
                              "<chapt3Stat>Статус '3'</chapt3Stat></depoClntDtls>")
            .arg(QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(type),
                 *registered ? QStringLiteral("<regDt>%1</regDt>").arg(QLatin1String(registered)) : QString());
    };
    // The wrapper of a page has the same tag name as a client inside it, so the parser has to tell
    // them apart by nesting.
    const auto page = [](const QString& clients) { return QStringLiteral("<depoClntDtls>%1</depoClntDtls>").arg(clients); };
    service.pages = {page(client("C1", "ООО \"Альфа\"", "1", "2020-05-01") + client("C2", "О'Брайен", "2", "")),
                     page(client("C3", "Бета", "3", "2021-01-10")), page(client("C4", "Гамма", "2", "2019-12-31"))};
    // The ISO format drops fractions of a second, hence the slack on both sides. A fetch at
    // 12:00:05.7 compared with an upper end cut to 12:00:05 would fall outside; with the added
    // second the end is 12:00:06.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    TfrmGetDepoClients window;
    window.btnGetData->click();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    // Pages are numbered from 1, and fetching stops after the last scripted page without asking
    // for a fourth.
    EXPECT_EQ(service.calls, (QStringList{QStringLiteral("GetDepoClients||1"), QStringLiteral("GetDepoClients||2"),
                                          QStringLiteral("GetDepoClients||3")}));
    // Type 1 is stored as LEGL, 2 as INDV and 3 as null. The coalesce calls are needed because
    // joining a null with || would turn the client's whole line into null. The quotes and the
    // apostrophe in the names must arrive unchanged.
    EXPECT_EQ(Column(QStringLiteral("select code || '|' || short_name || '|' || coalesce(f_or_p, 'NULL') || '|' || "
                                    "coalesce(client_date::date::text, '-') from deponent_clients order by code")),
              QStringLiteral("C1|ООО \"Альфа\"|LEGL|2020-05-01,C2|О'Брайен|INDV|-,C3|Бета|NULL|2021-01-10,"
                             "C4|Гамма|INDV|2019-12-31"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from deponent_clients where request_date between '%1' and '%2'")
                         .arg(before.toString(Qt::ISODate), after.toString(Qt::ISODate)))
                  .toInt(),
              4);
    const int code = window.Model()->ColumnOfField(QStringLiteral("kvbcode"));
    EXPECT_EQ(Shown(*window.Grid(), code).join(','), QStringLiteral("C1,C2,C3,C4"));
    // C3, whose type was stored as null, shows an empty name, hence the two commas in a row.
    EXPECT_EQ(Shown(*window.Grid(), window.Model()->ColumnOfField(QStringLiteral("prsntpname"))).join(','),
              QStringLiteral("Юр. лицо,Физ. лицо,,Физ. лицо"));
    EXPECT_TRUE(window.btnExport->isEnabled());

    // The first click on the code's header sorts ascending, the second descending.
    window.SortByColumn(code);
    // Ascending order is also the order of arrival, so this check alone proves little; the
    // reversed list after the second click shows that sorting takes place.
    EXPECT_EQ(Shown(*window.Grid(), code).join(','), QStringLiteral("C1,C2,C3,C4"));
    window.SortByColumn(code);
    EXPECT_EQ(Shown(*window.Grid(), code).join(','), QStringLiteral("C4,C3,C2,C1"));
    // The filter among the fetched clients.
    window.edtName->setText(QStringLiteral("'Бр"));
    // The text matches inside О'Брайен and not at its start, and its apostrophe must not break the
    // filter's statement.
    window.btnFilter->click();
    EXPECT_EQ(Shown(*window.Grid(), code).join(','), QStringLiteral("C2"));
    window.btnClearFilter->click();
    EXPECT_EQ(window.Grid()->model()->rowCount(), 4);
    // Only a start date of the state registration: the clients registered on or after it.
    ASSERT_EQ(window.DateRanges.size(), 7);
    EXPECT_EQ(window.DateRanges[0]->lbDateRange->text(), QStringLiteral("Дата гос. регистрации (дата рождения для физлица)"));
    window.DateRanges[0]->SetDates(QDate(2020, 5, 1), QDate());
    window.btnFilter->click();
    // C1 is registered on the start date itself and stays in. C4 is earlier, and C2 has no date at
    // all, so both drop out.
    EXPECT_EQ(Shown(*window.Grid(), code).join(','), QStringLiteral("C3,C1")) << "still sorted descending";
    window.btnClearFilter->click();
    EXPECT_FALSE(window.DateRanges[0]->DateFrom().isValid());
    EXPECT_EQ(window.Grid()->model()->rowCount(), 4);
}

// Tests the filter's conditions without the window: the clients are fetched into the table, and
// each case builds its own statement over them.
TEST_F(OnlineWindows, DateRangesOfTheFilterWithEitherEndOpen)
{
    service.pages = {QStringLiteral("<depoClntDtls>"
                                    "<depoClntDtls><kvbCode>C1</kvbCode><regDt>2020-05-01</regDt></depoClntDtls>"
                                    "<depoClntDtls><kvbCode>C2</kvbCode><regDt>2021-01-10</regDt></depoClntDtls>"
                                    "<depoClntDtls><kvbCode>C3</kvbCode></depoClntDtls>"
                                    "<depoClntDtls><kvbCode>C4</kvbCode><regDt>2019-12-31</regDt></depoClntDtls>"
                                    "</depoClntDtls>")};
    FetchDepoClients(service, QString());
    // Both ends are inclusive: C1, registered on 1 May 2020, is found with that day as the start
    // and as the end. C3 has no date and appears only when neither end is given.
    const struct {
        QDate from;
        QDate to;
        const char* codes;
    } cases[] = {
        {QDate(2020, 5, 1), QDate(), "C1,C2"},
        {QDate(), QDate(2020, 5, 1), "C1,C4"},
        {QDate(2020, 1, 1), QDate(2020, 12, 31), "C1"},
        {QDate(), QDate(), "C1,C2,C3,C4"},
    };
    for (const auto& c : cases) {
        TDepoClientsFilter filter;
        filter.Dates = {{QStringLiteral("regDt"), c.from, c.to}};
        QVariantList values;
        const QString conditions = DepoClientsConditions(filter, values);
        QVariantList bound;
        // The constant condition keeps the statement valid when both ends are open and there is
        // nothing to append.
        QString sql = kDepoClientsSelect + QStringLiteral(" where 1 = 1 ") + conditions + QStringLiteral(" order by kvbcode");
        // Renames the parameters :f0, :f1 and so on to :P0, :P1 for the query. The replacement is
        // textual, so :f1 would also hit the start of :f10, which still comes out correctly as
        // :P10.
        for (int i = 0; i < values.size(); ++i)
            sql.replace(QStringLiteral(":f%1").arg(i), QStringLiteral(":P%1").arg(i));
        auto query = OpenParamQuery(sql, values, QVector<TFieldType>(values.size(), ftDate));
        QStringList codes;
        for (query->First(); !query->Eof(); query->Next())
            codes << query->FBNS(QStringLiteral("kvbcode"));
        EXPECT_EQ(codes.join(','), QLatin1String(c.codes)) << c.from.toString().toStdString() << c.to.toString().toStdString();
    }
}

TEST_F(OnlineWindows, AssetsExportRawNumbersWhileTheWindowShowsSeparators)
{
    service.assets = QStringLiteral("SEC1|1234567.5\nSEC2|42");
    TFInfoAsetsRepo window;
    EXPECT_EQ(window.gbAssets->title(), QStringLiteral("Перечень ц.б., доступных в качестве расчетного актива"));
    window.edCreditorFiCode->SetCodeStr(QStringLiteral("SEC1"));
    window.btnRateAssets->click();
    EXPECT_EQ(service.calls, QStringList{QStringLiteral("GetRcCreditorAssets|%1||SEC1|").arg(kOwnCode)});
    // Only the beginning is compared, since the title continues after these words.
    EXPECT_TRUE(window.gbAssets->title().startsWith(QStringLiteral("Перечень ц.б., доступных в качестве расчетного актива на ")));
    const int rest = window.Model()->ColumnOfField(QStringLiteral("CREDITOR_LIMIT_REST"));
    // With a negative column the grid's model would return empty texts, and the comparisons below
    // would fail without showing the cause.
    ASSERT_GE(rest, 0);
    // The expected texts come from the formatting function itself, so the separator is not fixed
    // here. The check that the first differs from the raw number keeps the export checks below
    // meaningful.
    const QStringList shown = {FormatThousands(QStringLiteral("1234567.5")), FormatThousands(QStringLiteral("42"))};
    EXPECT_EQ(Shown(*window.Grid(), rest), shown);
    EXPECT_NE(shown.first(), QStringLiteral("1234567.5"));

    // Filled again, the table holds only the new answer.
    window.btnRateAssets->click();
    // Two rows and not four: a repeated request replaces the earlier answer.
    EXPECT_EQ(window.Grid()->model()->rowCount(), 2);

    const QString file = m_dir.file(QStringLiteral("assets.xls"));
    SaveAs dialogs(file);
    window.btnExport->click();
    EXPECT_EQ(dialogs.asked, QStringLiteral("Файлы Excel(*.xls)|*.xls|Все файлы (*.*)|*.*/xls"));
    const QString written = ReadBack(file);
    // The sheet must hold the number as the service sent it, without the separators of the grid,
    // and must open with the report's title.
    EXPECT_TRUE(written.contains(QStringLiteral("1234567.5"))) << written.toStdString();
    EXPECT_FALSE(written.contains(shown.first())) << written.toStdString();
    EXPECT_TRUE(written.startsWith(QStringLiteral("РКЦБ: Расчет цен по доступным остаткам расчетного актива")))
        << written.toStdString();
    EXPECT_EQ(Shown(*window.Grid(), rest), shown) << "the separators are back";
}

} // namespace
