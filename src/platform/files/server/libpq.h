#pragma once

#include <libpq-fe.h>

#include <string>

namespace rlz::files::server {

// The functions of libpq that the server record manager calls.
#define RLZ_LIBPQ_FUNCTIONS(FUNCTION) \
  FUNCTION(PQclear)                   \
  FUNCTION(PQcmdTuples)               \
  FUNCTION(PQconnectPoll)             \
  FUNCTION(PQconnectStartParams)      \
  FUNCTION(PQconnectionNeedsPassword) \
  FUNCTION(PQconnectionUsedPassword)  \
  FUNCTION(PQconndefaults)            \
  FUNCTION(PQconninfoFree)            \
  FUNCTION(PQconsumeInput)            \
  FUNCTION(PQenterPipelineMode)       \
  FUNCTION(PQerrorMessage)            \
  FUNCTION(PQexitPipelineMode)        \
  FUNCTION(PQfinish)                  \
  FUNCTION(PQflush)                   \
  FUNCTION(PQgetisnull)               \
  FUNCTION(PQgetlength)               \
  FUNCTION(PQgetResult)               \
  FUNCTION(PQgetvalue)                \
  FUNCTION(PQnfields)                 \
  FUNCTION(PQisBusy)                  \
  FUNCTION(PQntuples)                 \
  FUNCTION(PQpipelineSync)            \
  FUNCTION(PQresultErrorField)        \
  FUNCTION(PQresultStatus)            \
  FUNCTION(PQsendPrepare)             \
  FUNCTION(PQsendQuery)               \
  FUNCTION(PQsendQueryParams)         \
  FUNCTION(PQsendQueryPrepared)       \
  FUNCTION(PQsetnonblocking)          \
  FUNCTION(PQsocket)                  \
  FUNCTION(PQstatus)                  \
  FUNCTION(PQtransactionStatus)

// libpq, loaded when the first master on a server is opened: a workstation whose master is a
// local file never maps it, nor the TLS, Kerberos and LDAP libraries that it brings in.
struct Libpq {
#define RLZ_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
  RLZ_LIBPQ_FUNCTIONS(RLZ_LIBPQ_POINTER)
#undef RLZ_LIBPQ_POINTER
};

// Loads libpq once; false, with the loader's words in `why`, when this machine lacks it.
[[nodiscard]] bool load_libpq(std::string& why);
// libpq's functions, once load_libpq() has succeeded.
[[nodiscard]] const Libpq& libpq();

}  // namespace rlz::files::server
