// Result constants of the DirectDraw, Direct3D and DirectSound stand-ins, made from DXResultList.h.
#pragma once

#include "platform/ddraw/DXResultList.h"
#include "platform/win32/WinTypes.h"

#define PAVO_DX_DEFINE_RESULT(name, value) constexpr HRESULT name = static_cast<HRESULT>(value);
PAVO_DDRAW_RESULTS(PAVO_DX_DEFINE_RESULT)
PAVO_D3D_RESULTS(PAVO_DX_DEFINE_RESULT)
PAVO_DSOUND_RESULTS(PAVO_DX_DEFINE_RESULT)
PAVO_DX_COM_RESULTS(PAVO_DX_DEFINE_RESULT)
PAVO_DX_RESULT_ALIASES(PAVO_DX_DEFINE_RESULT)
#undef PAVO_DX_DEFINE_RESULT

constexpr HRESULT DD_OK = S_OK;
constexpr HRESULT D3D_OK = S_OK;
constexpr HRESULT DS_OK = S_OK;
