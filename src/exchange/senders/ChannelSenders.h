#pragma once

class TMapiOrderSender;
class TDirOrderSender;
class TSMTPOrderSender;
class TWSOrderSender;

// Registers the four channel senders in the sender registry, in its order:
// mail store, exchange folder, SMTP mail, web service. The program does it
// once at start-up; the registry keeps them for the process's life.
void InstallChannelSenders();

// The registered senders, for the settings dialog that loads and saves each
// channel's settings through them; null before InstallChannelSenders.
TMapiOrderSender* MapiOrderSender();
TDirOrderSender* DirOrderSender();
TSMTPOrderSender* SMTPOrderSender();
TWSOrderSender* WSOrderSender();
