#pragma once
// The main window's stock-take actions: start a batch, total or input take (the scope
// dialog, the store lock, the take's lines) and cancel the open take.
void K_QBYPPDExecute();
void K_YPZLPDExecute();
void K_YPSRPDExecute();
void K_QXPDZTExecute();
