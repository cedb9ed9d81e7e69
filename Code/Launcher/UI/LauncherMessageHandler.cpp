/*
 * Defines the handler's destructor out of line, as the default.
 */
#include "Launcher/UI/LauncherMessageHandler.h"

LauncherMessageHandler::~LauncherMessageHandler() = default;
