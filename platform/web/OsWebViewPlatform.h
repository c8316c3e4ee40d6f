#pragma once

// For the platform's own screen code only: the engine widget of a web view,
// as an opaque pointer (a GtkWidget*), to place it in the real window. The
// view keeps ownership; placing it reparents it out of its off-screen window,
// and OsWebViewReturnWidgetOffscreen puts it back.

class OsWebView;

void* OsWebViewGtkWidget(OsWebView&);
void OsWebViewReturnWidgetOffscreen(OsWebView&);
