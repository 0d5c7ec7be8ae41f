#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

// The attempts of the channels that can fail on the way (mail store, SMTP,
// web service): a transmission that raises its channel's failure class is
// tried again after a pause, up to three times in all, each attempt written
// to the program log. Any other failure, and the third one, passes on.

inline constexpr int kSendAttempts = 3;
inline constexpr int kSendAttemptPauseMs = 500;

// Whether a failure is of the class the channel tries again on.
using TRetriedFailure = std::function<bool(const std::exception&)>;

// True for an exception of any of the classes.
template <class... Failure>
bool IsFailureOf(const std::exception& e)
{
    return (... || (dynamic_cast<const Failure*>(&e) != nullptr));
}

// Runs the transmission until it succeeds: AttemptLine (with "%d из %d") is
// logged before each attempt, "Успешно!" after the one that succeeds and
// "Неуспешно! " with the message after each retried failure.
void SendWithAttempts(const QString& AttemptLine, const TRetriedFailure& retried, const std::function<void()>& transmit);

// The ".CRY" twins of the packages, in list order: the files the encrypting
// channels actually send.
QStringList CryFiles(const QStringList& Packages);
