/*
 * Each role reads its base from the current AppConfig on every call, so every URL is built from
 * the configuration in force at that moment.
 */
#include "shell/ServerBase.h"

#include "shell/AppConfig.h"

namespace ServerBase {

std::string mainAPI() { return AppConfig::current().mainBase; }
std::string transferPlan() { return AppConfig::current().planBase; }
std::string coordinate() { return AppConfig::current().coordinateBase; }
std::string advert() { return AppConfig::current().advertBase; }
std::string mapFiles() { return AppConfig::current().mapBase; }

}  // namespace ServerBase
