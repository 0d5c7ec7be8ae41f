#pragma once

#include <QString>
#include <QStringList>

// The trade repository's questionnaires of format 3.0 that version 113 adds
// (contract kinds CM022 to CM081, the cancellation CM003 and CM021 with its
// new product list), each with its product types.

// The codes in registration order.
QStringList Repozit2QuestionnaireCodes();

// Registers one of them (RegisterRepozit2MessageWithProducts with its own
// name, template, descriptor, version, output form, event models and products).
void RegisterRepozit2Questionnaire(const QString& code);
