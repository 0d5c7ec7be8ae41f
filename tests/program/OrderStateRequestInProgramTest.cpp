// The order-state request from the main window's menu, through InstallProgram()
// on a copy of the database the real chain makes: the participant's key signs
// the request file, which waits in SEND as a file document for the next send run.
#include "KeyedProgramWalk.h"
#include "TestPki.h"

#include "core/data/DBLib.h"
#include "coreui/DialogRunner.h"
#include "core/settings/ParamStores.h"
#include "documents/ports/DepositoryRequests.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>

namespace {

const QString kPassword_OrderStateRequestInProgramTest = QStringLiteral("ключ-1");
const QString kDepositoryKey_OrderStateRequestInProgramTest = QStringLiteral("C=RU, O=Депозитарий, CN=Депозитарий, ключ 1");

class OrderStateRequestInProgram : public KeyedProgramWalk
{
protected:
    void SetUp() override
    {
        KeyedProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MakeExchangeKeyProfile(kPassword_OrderStateRequestInProgramTest);
        Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('%1', 'KVB000000000')").arg(kDepositoryKey_OrderStateRequestInProgramTest));
    }


    // An order the depository accepted for execution yesterday, under its registration number.
    void AcceptedYesterday(const QString& regN)
    {
        const int docId = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                "keep_status, doc_read, user_created) values (current_date - 3, "
                                                "'ORDER', 'N-%1', 'ACCEPT', 'WORK', 'Y', 'Y') returning doc_id")
                                     .arg(regN))
                              .toInt();
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, execute_dt, reg_n, reg_dt) "
                            "values (%1, 57, 'DEP01', 'KVB000000000', "
                            "(now() at time zone 'Europe/Moscow') - interval '1 day', '%2', current_date - 2)")
                 .arg(docId)
                 .arg(regN));
    }

    // Answers the key's password dialog; every other dialog is refused.
    std::unique_ptr<ScopedDialogRunner> PasswordAnswers()
    {
        return std::make_unique<ScopedDialogRunner>([](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                password->setText(kPassword_OrderStateRequestInProgramTest);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
    }

};

TEST_F(OrderStateRequestInProgram, AnsweredYesTheRequestWaitsSignedInSend)
{
    AcceptedYesterday(QStringLiteral("R-77"));
    const int filesBefore = Scalar(QStringLiteral("select count(*) from documents where doc_type = 'FILES'")).toInt();
    const auto runner = PasswordAnswers();
    Walk([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        messages.Answer(IDYES);
        Trigger(window, "acSendRequest");
    });

    EXPECT_EQ(MessageTexts().value(0),
              QStringLiteral("Сформирован запрос о состоянии исполнения 1 поручений(ия).\rОтправить запрос в КВБ?"))
        << MessageTexts().join('/').toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents where doc_type = 'FILES'")).toInt(), filesBefore + 1);
    EXPECT_EQ(Column(QStringLiteral("select d.doc_status || ' ' || f.file_name from documents d join doc_file df on "
                                    "df.doc_id = d.doc_id join files f on f.file_id = df.file_id "
                                    "where d.doc_type = 'FILES' order by d.doc_id desc limit 1")),
              QStringLiteral("SEND request.xml"));
}

// The request the check of a received list makes for the packages it misses,
// through the port the program installs: over the exchange folders a file
// document waiting in SEND, over the web channel the missing packages noted
// for the web service, one row per package and date.
TEST_F(OrderStateRequestInProgram, TheListChecksRepeatRequestGoesOutByTheChannel)
{
    const TMissedHashes missed = {
        {QStringLiteral("HASH-A"), {QString(), {QDate(2024, 3, 1), QDate(2024, 3, 2)}}},
        {QStringLiteral("HASH-B"), {QStringLiteral("OTHER-B"), {QDate(2024, 3, 3)}}},
    };
    const auto runner = PasswordAnswers();
    Walk([&](TfrmMain&) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        DepositoryRequests().SendDepositoryRequest(TZeltRequestType::zrtRepeatList, missed);
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("web"));
        DepositoryRequests().SendDepositoryRequest(TZeltRequestType::zrtRepeatList, missed);
    });

    EXPECT_EQ(Column(QStringLiteral("select d.doc_status || ' ' || f.file_name from documents d join doc_file df on "
                                    "df.doc_id = d.doc_id join files f on f.file_id = df.file_id "
                                    "where d.doc_type = 'FILES' order by d.doc_id desc limit 1")),
              QStringLiteral("SEND repeat_list_request.xml"))
        << MessageTexts().join('/').toStdString();
    EXPECT_EQ(Column(QStringLiteral("select package_hash || ' ' || package_date::date from ed_missed_package "
                                    "order by package_hash, package_date")),
              QStringLiteral("HASH-A 2024-03-01,HASH-A 2024-03-02,OTHER-B 2024-03-03"));
}

} // namespace
