/*
 * Gives ClientHttp its destructor, defaulted and defined here rather than inline.
 */
#include "ui/common/ClientHttp.h"

ClientHttp::~ClientHttp() = default;
