#pragma once

#include <QString>
#include <QVariant>

// What the registrar, issuer and settlement participant editors decide,
// apart from their widgets.

// The registrar's questionnaire needs its code first.
extern const QString sRegistratorCodeWarning;
// A participant's payment requisites and its OK need the code, and a
// client's its INN.
extern const QString sParticipantCodeWarning;
extern const QString sParticipantInnWarning;
extern const QString sParticipantSaveQuestion;
extern const QString sParticipantNotFoundAfterSave;

// The contract details of a transfer agent open only for a registrar whose
// contract flag is set and not "N".
bool RegistratorTaDetailEnabled(const QString& taAgreement);
// The key error of a registrar code already in the directory.
QString RegistratorKeyErrorText(const QString& code);

// The participant's type as stored: "D" a participant, "C" a client.
extern const QString sParticipantTypeParticipant;
extern const QString sParticipantTypeClient;
// A client is identified by its INN (or another code) and its full name:
// only a client's edits for them are open.
bool ParticipantIsClient(const QString& contragentType);
// An empty type reads as a participant.
QString ParticipantTypeOrDefault(const QString& contragentType);

// What a participant lacks before its buttons or its OK may go on.
enum class TParticipantLack { None, Code, Inn };
struct TParticipantCheck
{
    TParticipantLack lack = TParticipantLack::None;
    QString warning;
};
TParticipantCheck ParticipantRequiredData(const QString& personCode, const QString& contragentType,
                                          const QString& inn);

// How a participant written for its requisites is found again in the
// re-read directory: by the key the write gave it when there is one (two
// participants may share a code and an INN, or both lack the INN), else by
// its code and INN, an empty INN standing for a missing one.
struct TParticipantLocateKey
{
    QString fields;
    QVariant values;
};
TParticipantLocateKey ParticipantLocateKey(const QVariant& trztContragentId, const QString& personCode,
                                           const QString& inn);
