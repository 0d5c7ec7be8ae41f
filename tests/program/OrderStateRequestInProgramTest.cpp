// The order-state request from the main window's menu, through InstallProgram()
// on a copy of the database the real chain makes: the participant's key signs
// the request file, which waits in SEND as a file document for the next send run.
#include "ProgramWalkSupport.h"
#include "KeyProfileSupport.h"
#include "TestPki.h"

#include "core/data/DBLib.h"
#include "coreui/DialogRunner.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>

namespace {

const QString kPassword = QStringLiteral("ключ-1");
const QString kDepositoryKey = QStringLiteral("C=RU, O=Депозитарий, CN=Депозитарий, ключ 1");

class OrderStateRequestInProgram : public ProgramWalk
{
protected:
    void SetUp() override
    {
        // The crypto profile lives in a settings store of the test's own.
        m_previousConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_settings.path()));
        ProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MakeKeyProfile(m_keys, kPassword,
                       {QStringLiteral("root2001"), QStringLiteral("ca2012"), QStringLiteral("p2001"),
                        QStringLiteral("dep1")},
                       {QStringLiteral("ca2012"), QStringLiteral("root2001")});
        Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('%1', 'KVB000000000')").arg(kDepositoryKey));
    }

    void TearDown() override
    {
        ProgramWalk::TearDown();
        qputenv("XDG_CONFIG_HOME", m_previousConfig);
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

    TempDir m_settings;
    TempDir m_keys;

private:
    QByteArray m_previousConfig;
};

TEST_F(OrderStateRequestInProgram, AnsweredYesTheRequestWaitsSignedInSend)
{
    AcceptedYesterday(QStringLiteral("R-77"));
    const int filesBefore = Scalar(QStringLiteral("select count(*) from documents where doc_type = 'FILES'")).toInt();
    int passwords = 0;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
            ++passwords;
            password->setText(kPassword);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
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

} // namespace
