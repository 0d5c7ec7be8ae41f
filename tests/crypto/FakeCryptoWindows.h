/*
 * Answers the crypto facade's window requests from preset members, so tests run without a user and
 * can check afterwards what was asked. The constructor puts the object in place and the destructor
 * puts its predecessor back, so nested instances have to end in reverse order. Open answers and
 * passwords are queues used up from the front, while the other answers stay in force for every
 * call. Left alone, the file, password, recipient and LDAP windows cancel, whereas certificate
 * selection and the properties window confirm.
 */
#pragma once

#include "core/MsgDialogs.h"
#include "crypto/ports/CryptoWindows.h"
#include "crypto/LDAPDictionaries.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

// The crypto facade's windows for tests, installed while it lives: records
// what each window was asked and answers as the test queued.
class TFakeCryptoWindows final : public ICryptoWindows
{
public:
    // The answer of one open dialog: the file chosen and, when given, the
    // state the user leaves the check box in; nothing means cancelled.
    struct OpenAnswer
    {
        QString fileName;
        std::optional<bool> tick;
    };

    // m_previous is declared last, so the queues and records are already constructed when this
    // object becomes the installed one.
    TFakeCryptoWindows() : m_previous(SetCryptoWindows(this)) {}
    ~TFakeCryptoWindows() override { SetCryptoWindows(m_previous); }
    // A copy would put the same predecessor back a second time, so copying is ruled out.
    TFakeCryptoWindows(const TFakeCryptoWindows&) = delete;
    TFakeCryptoWindows& operator=(const TFakeCryptoWindows&) = delete;

    bool ExecuteOpenDialog(TOpenDialogState& dialog) override
    {
        // Recorded before the answer is filled in, so the entry shows the dialog as the facade
        // prepared it.
        openCalls.push_back(dialog);
        // An empty queue and a queued empty entry both cancel, but only the latter is used up.
        // With an empty entry followed by a.xml, the first call cancels, the second picks a.xml
        // and the third cancels again.
        if (openAnswers.empty() || !openAnswers.front()) {
            if (!openAnswers.empty())
                openAnswers.pop_front();
            return false;
        }
        // The answer is copied because pop_front destroys the element it comes from.
        const OpenAnswer answer = *openAnswers.front();
        openAnswers.pop_front();
        dialog.FileName = answer.fileName;
        // Without a tick the check box keeps the state the facade gave it.
        if (answer.tick)
            dialog.AdditionalCheckValue = *answer.tick;
        return true;
    }
    bool ExecuteSaveDialog(TSaveDialogState& dialog) override
    {
        saveCalls.push_back(dialog);
        if (!saveAnswer)
            return false;
        dialog.FileName = *saveAnswer;
        return true;
    }
    // Answers the queued passwords in turn; none left means cancelled.
    bool AskKeyPassword(const QString& Prompt, QString& Password) override
    {
        passwordPrompts << Prompt;
        if (passwords.empty())
            return false;
        Password = passwords.front();
        passwords.pop_front();
        return true;
    }
    bool SelectRecipientCerts(TVcertWrapper&, QString& Keys) override
    {
        ++recipientCalls;
        // The keys are cleared even when the window is cancelled, so the caller's earlier value
        // does not survive.
        Keys.clear();
        if (!recipients)
            return false;
        Keys = *recipients;
        return true;
    }
    bool SelectKVBCerts(TVcertWrapper&, QString& Keys) override
    {
        certCalls << QStringLiteral("SelectKVBCerts");
        // The keys are handed over even when confirmChoice is false, so a caller that ignores the
        // result shows up in the test.
        Keys = chosenKeys;
        return confirmChoice;
    }
    bool SelectCerts(TVcertWrapper&, const QString& Caption, QString& Keys, bool AllowMultiSelect,
                     bool UseLdapDicts) override
    {
        // The flags are recorded as 1 or 0: caption X with multiple selection and no LDAP gives
        // "SelectCerts X 1 0".
        certCalls << QStringLiteral("SelectCerts %1 %2 %3").arg(Caption).arg(AllowMultiSelect).arg(UseLdapDicts);
        Keys = chosenKeys;
        return confirmChoice;
    }
    int ShowLdapPingStatus(TLDAPDictionary& dictionary) override
    {
        ldapCalls << dictionary.Name();
        return ldapAnswer;
    }
    bool ShowGlobalProps(int PageMask, int PageIndex, bool AllowPageSwitching) override
    {
        propsCalls << QStringLiteral("%1 %2 %3").arg(PageMask).arg(PageIndex).arg(AllowPageSwitching);
        return confirmProps;
    }
    bool HasCertificateDirectory() override { return false; }
    void ShowCertificateDirectory(TVcertWrapper&) override { certCalls << QStringLiteral("ShowCertificateDirectory"); }

    // The outer optional tells a cancelled dialog from an answered one; the one inside OpenAnswer
    // concerns the check box alone.
    std::deque<std::optional<OpenAnswer>> openAnswers;
    std::vector<TOpenDialogState> openCalls;
    std::optional<QString> saveAnswer;
    std::vector<TSaveDialogState> saveCalls;
    std::deque<QString> passwords;
    QStringList passwordPrompts;
    std::optional<QString> recipients;
    int recipientCalls = 0;
    QString chosenKeys;
    bool confirmChoice = true;
    QStringList certCalls;
    int ldapAnswer = IDCANCEL;
    QStringList ldapCalls;
    bool confirmProps = true;
    QStringList propsCalls;

private:
    ICryptoWindows* m_previous;
};
