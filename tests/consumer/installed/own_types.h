// A game's own global CString (MFC's, ATL's) and CVector3f, unrelated to ours, for the units
// that build with TESK_NO_GLOBAL_NAMES; included after our headers, as such a game's are.
#pragma once

class CString
{
public:
    explicit CString( const char* Text ) : m_Text( Text ) {}
    const char* GetText() const { return m_Text; }

private:
    const char* m_Text;
};

struct CVector3f
{
    double x;
    double y;
    double z;
};
