// The Крипто menu's file commands as a user meets them, through InstallProgram()
// on a copy of the database the real chain makes: the real start-up, login,
// main window and crypto facade over the real provider and the test PKI, with
// only message boxes and the dialogs' answers scripted.
#include "core/data/DBLib.h"
#include "coreui/DialogRunner.h"

#include "KeyedProgramWalk.h"
#include "TestPki.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {

const QString kPassword_CryptoWalkTest = QStringLiteral("ключ-1");

class CryptoWalk : public KeyedProgramWalk
{
protected:
    void SetUp() override
    {
        KeyedProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The participant's key kept under a password; a local store that holds
        // the CAs and the key's certificate but no list of its issuer.
        MakeKeyProfile(m_keys, kPassword_CryptoWalkTest, {QStringLiteral("root2001"), QStringLiteral("ca2012"), QStringLiteral("p2001")},
                       {QStringLiteral("ca2012")});
    }


    // The walk with the dialogs answered by the runner; the lists stay as the
    // local store holds them: none is fetched.
    void Walk(const std::function<void(TfrmMain&)>& scenario)
    {
        ScopedDialogRunner runner([this](QDialog& dialog) { return Answer(dialog); });
        ProgramWalk::Walk([&](TfrmMain& window) {
            SetControlVar(QStringLiteral("SYS"), QStringLiteral("CRL_UPDATE_MODE"), QStringLiteral("0"));
            scenario(window);
        });
    }

    // The file dialog chooses the file, its box "Подпись в отдельном файле"
    // ticked; the password dialog gets the key's password.
    int Answer(QDialog& dialog)
    {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            const QFileInfo chosen(m_chosen);
            files->setDirectory(chosen.absolutePath());
            files->selectFile(chosen.fileName());
            if (auto* box = files->findChild<QCheckBox*>())
                box->setChecked(true);
            return QDialog::Accepted;
        }
        if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
            ++m_passwordsAsked;
            password->setText(kPassword_CryptoWalkTest);
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }

    QString m_chosen;
    int m_passwordsAsked = 0;
};

// Подписать файл asks for the key's password and says where the signature
// went; Проверить подпись then gives the reason the signature is not checked.
TEST_F(CryptoWalk, SigningAFileSaysWhereTheSignatureWentAndTheCheckGivesItsReason)
{
    m_chosen = m_folder->dir().write(QStringLiteral("work/order.xml"), "<order n=\"1\"/>");
    const QString signature = m_folder->dir().file(QStringLiteral("work/order.SGN"));
    QStringList afterSigning;
    Walk([&](TfrmMain& window) {
        Trigger(window, "acSignFile");
        afterSigning = MessageTexts();
        Trigger(window, "acCheckFileSign");
    });
    EXPECT_EQ(m_passwordsAsked, 1);
    EXPECT_TRUE(QFileInfo::exists(signature));
    const QString signedText = QStringLiteral("Файл «%1» подписан.\rПодпись записана в отдельный файл «%2».").arg(m_chosen, signature);
    EXPECT_TRUE(afterSigning.contains(signedText)) << afterSigning.join(QLatin1Char('/')).toStdString();
    const QStringList checked = MessageTexts().mid(int(afterSigning.size()));
    ASSERT_FALSE(checked.isEmpty());
    EXPECT_TRUE(checked.last().startsWith(QStringLiteral("0. ")));
    EXPECT_TRUE(checked.last().endsWith(QStringLiteral(
        "\rПодпись не проверена\rПричина: Нет действующего списка отозванных сертификатов издателя")))
        << checked.join(QLatin1Char('/')).toStdString();
}

// Инициализация a second time, with the key already open, changes nothing and
// says nothing: no question, no warning, no error.
TEST_F(CryptoWalk, InitialisingAgainIsSilent)
{
    QStringList first;
    QStringList again;
    Walk([&](TfrmMain& window) {
        Trigger(window, "acCryptoInit");
        first = MessageTexts();
        Trigger(window, "acCryptoInit");
        again = MessageTexts().mid(int(first.size()));
    });
    EXPECT_LE(m_passwordsAsked, 1);
    EXPECT_TRUE(again.isEmpty()) << again.join(QLatin1Char('/')).toStdString();
}

} // namespace
