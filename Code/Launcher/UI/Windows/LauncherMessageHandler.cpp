#include "Launcher/UI/Windows/LauncherMessageHandler.h"

LauncherMessageHandler::~LauncherMessageHandler() = default;
