// Choosing the recipients of an encryption as a user meets it: the program
// installed through InstallProgram() on a copy of the database the real chain
// makes, the crypto facade over the real provider and the test PKI, the main
// window's "Зашифровать файл" opening the certificate list window; only the
// dialogs' answers are scripted.
#include "core/data/DBLib.h"
#include "coreui/DialogRunner.h"
#include "crypto/windows/RovuriroCertList.h"

#include "KeyedProgramWalk.h"
#include "TestPki.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QString kPassword_CertificateWindowsInProgramTest = QStringLiteral("ключ-2");

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CertificateWindowsInProgram : public KeyedProgramWalk
{
protected:
    void SetUp() override
    {
        KeyedProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The participant's key under a password; the local store holds the
        // CA with its list and the certificates of two participants.
        MakeKeyProfile(m_keys, kPassword_CertificateWindowsInProgramTest,
                       {QStringLiteral("root2001"), QStringLiteral("p2001"), QStringLiteral("second")},
                       {QStringLiteral("root2001")});
    }


    void Walk(const std::function<void(TfrmMain&)>& scenario)
    {
        ScopedDialogRunner runner([this](QDialog& dialog) { return Answer(dialog); });
        ProgramWalk::Walk([&](TfrmMain& window) {
            SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
            scenario(window);
        });
    }

    // Open dialogs choose m_open, the save dialog m_save; the certificate
    // window selects the participant's own row and answers m_choice; the key's
    // password is given.
    int Answer(QDialog& dialog)
    {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            const QFileInfo chosen(files->acceptMode() == QFileDialog::AcceptSave ? m_save : m_open);
            files->setDirectory(chosen.absolutePath());
            files->selectFile(chosen.fileName());
            return QDialog::Accepted;
        }
        if (auto* certificates = dynamic_cast<TfrmRovuriroCertList*>(&dialog)) {
            m_certWindowCaptions << certificates->windowTitle();
            m_listed = certificates->tlCertList->topLevelItemCount();
            m_closeOnly = !certificates->btnClose->isHidden() && certificates->btnOK->isHidden()
                          && certificates->btnCancel->isHidden();
            QTreeWidget* list = certificates->tlCertList;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0).contains(QStringLiteral("CN=Иванов Иван Иванович")))
                    list->topLevelItem(i)->setSelected(true);
            m_okEnabled = certificates->btnOK->isEnabled();
            return m_choice;
        }
        if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
            password->setText(kPassword_CertificateWindowsInProgramTest);
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }

    QString m_open;
    QString m_save;
    int m_choice = QDialog::Accepted;
    QStringList m_certWindowCaptions;
    bool m_okEnabled = false;
    int m_listed = 0;
    bool m_closeOnly = false;
};

TEST_F(CertificateWindowsInProgram, TheChosenRecipientCanDecryptTheFile)
{
    const QByteArray content = "PK\x03\x04 report of the day";
    m_open = Write(QStringLiteral("work/report.zip"), content);
    const QString encrypted = m_folder->dir().file(QStringLiteral("work/report.CRY"));
    const QString back = m_folder->dir().file(QStringLiteral("work/back.zip"));
    Walk([&](TfrmMain& window) {
        Trigger(window, "acEncryptFile");
        m_open = encrypted;
        m_save = back;
        Trigger(window, "acDecryptFile");
    });
    EXPECT_EQ(m_certWindowCaptions, QStringList({QStringLiteral("Выберите сертификаты получателей")}));
    EXPECT_TRUE(m_okEnabled);
    ASSERT_TRUE(QFileInfo::exists(encrypted)) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_NE(Bytes(encrypted), content);
    EXPECT_EQ(Bytes(back), content) << MessageTexts().join(QLatin1Char('/')).toStdString();
}

TEST_F(CertificateWindowsInProgram, CancellingTheChoiceWritesNothing)
{
    m_open = Write(QStringLiteral("work/report.zip"), "PK\x03\x04");
    m_choice = QDialog::Rejected;
    Walk([&](TfrmMain& window) { Trigger(window, "acEncryptFile"); });
    EXPECT_EQ(m_certWindowCaptions.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(m_folder->dir().file(QStringLiteral("work/report.CRY"))));
    EXPECT_EQ(QDir(m_folder->dir().file(QStringLiteral("work"))).entryList(QDir::Files),
              QStringList({QStringLiteral("report.zip")}));
}

// The crypto menu's key directory is the program's own certificate list,
// opened to look through after the question, with only "Закрыть".
TEST_F(CertificateWindowsInProgram, TheKeyDirectoryCommandOpensTheProgramsCertificateList)
{
    m_choice = QDialog::Rejected;
    Walk([&](TfrmMain& window) {
        messages.Answer(IDYES);
        Trigger(window, "acCryptoKeyDict");
    });
    EXPECT_EQ(MessageTexts(), QStringList({QStringLiteral("Для просмотра справочника сертификатов используйте\r"
                                                          "ПО «Справочник Сертификатов»\r"
                                                          "Запустить «Справочник Сертификатов» сейчас?")}));
    EXPECT_EQ(m_certWindowCaptions, QStringList({QStringLiteral("Справочники открытых ключей")}));
    EXPECT_GE(m_listed, 2) << "the certificates of the local store";
    EXPECT_TRUE(m_closeOnly);
}

} // namespace
