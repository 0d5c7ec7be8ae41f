#pragma once

// Writes the ISO 20022 notification registry into the database for one schema:
// the schema row, and for every notification type in the registry's order its
// order code, descriptor, document version, print-form row and link (when the
// type has a message version for the schema), document type code with the
// rights of the four standard groups, and category link. A schema the registry
// does not know is refused ("Схема уведомлений ISO 20022 с идентификатором <id>
// не зарегистрирована") before anything is written.
void RegisterIsoNotificationSchema(int schemaId);

// Deletes the edit-window pages of the descriptor of every order type
// (document type 1) of the registry.
void DeleteIsoOrderViews();
