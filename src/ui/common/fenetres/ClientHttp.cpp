/*
 * Holds the abstract HTTP client's virtual destructor, defined once here.
 */
#include "ui/common/fenetres/ClientHttp.h"

ClientHttp::~ClientHttp() = default;
