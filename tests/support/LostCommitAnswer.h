#pragma once

#include <QString>

namespace wqivtest {

// A cut network as the program waits for a commit's answer: the answer of the first commit after
// which the rows read by `statesSql` (states joined by commas) hold `state` is lost, once; the
// server committed, the program did not hear it. Unhooked when it goes, or by stop().
class LostCommitAnswer
{
public:
    LostCommitAnswer(const QString &statesSql, const QString &state);
    ~LostCommitAnswer();
    LostCommitAnswer(const LostCommitAnswer &) = delete;
    LostCommitAnswer &operator=(const LostCommitAnswer &) = delete;

    bool lost() const { return m_lost; }
    void stop();

private:
    bool m_lost = false;
};

// The states of the claims of document `nrDoc`, oldest first, joined by commas.
QString claimStatesSql(const QString &nrDoc);

} // namespace wqivtest
