import { Component, type ErrorInfo, type ReactNode } from 'react';

interface State {
  hasError: boolean;
  error: unknown;
}

/** Replaces the shell by a plain error block, styled apart from the theme, after a render error. */
export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { hasError: false, error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { hasError: true, error };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error('[ErrorBoundary] render error:', error, info);
  }

  render() {
    if (!this.state.hasError) return this.props.children;
    return (
      <div style={{ padding: 24, fontFamily: 'system-ui, sans-serif' }}>
        <h1 style={{ color: '#b3261e', fontSize: 20, margin: '0 0 12px' }}>应用错误</h1>
        <pre
          style={{
            background: '#f8f9fa',
            padding: 16,
            borderRadius: 8,
            overflow: 'auto',
            fontSize: 13,
            lineHeight: 1.5,
            margin: 0,
          }}
        >
          {String(this.state.error)}
        </pre>
        <p style={{ color: '#444746', fontSize: 14, margin: '16px 0 0' }}>请重启应用重试，详情见控制台。</p>
      </div>
    );
  }
}
