// MGCP requests waiting for their response.
#pragma once

namespace sorvane {

class PendingTransactionList {};

} // namespace sorvane
