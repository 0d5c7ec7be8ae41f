#pragma once

// The owner-list advice a corporate-action document answers to.

// The document id of the corporate action's newest advice (highest
// report_id); raises "Для корпоративного действия не найдено ни одного
// \"Уведомления ...\"" when it has none. Read on every call: an advice
// another workstation took in meanwhile is seen at once, which a remembered
// answer would hide. Of two advices with one report id the later counts.
int GetCorpActionAdviceDocId(int corpActionDocId);
